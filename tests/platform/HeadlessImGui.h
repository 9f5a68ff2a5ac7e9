#pragma once
#include <imgui.h>

// An ImGui context that draws nowhere: the built-in face in a built atlas and a window of the
// given size, so the scene renderer can lay out and draw frames in a test.
inline void startHeadlessImGui(float width, float height) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.Fonts->AddFontDefault();
    unsigned char* pixels;
    int w, h;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    io.DisplaySize = ImVec2(width, height);
}
