/*
 * Draws the scene's text fields as ImGui inputs and hands the typed text to the game once typing
 * ends. Each frame beginFrame has to run before any submit: it drops stale buffers and settles a
 * click outside the active field, then submit draws each field and reports normal endings. The two
 * share editing_, the text in progress per field, and committed_, which stops one ending from
 * being reported twice.
 */
#include "platform/imgui/TextFields.h"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "engine/Ui.h"

namespace platform {

namespace {

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "é" is two bytes but counts
// as one.
int codePoints(const char* s, int bytes) {
    int n = 0;
    for (int i = 0; i < bytes; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++n;
    return n;
}

// Keeps an input's text within its declared number of characters while it is typed.
int limitCallback(ImGuiInputTextCallbackData* data) {
    const int limit = *static_cast<int*>(data->UserData);
    // A limit of zero or less means no limit.
    if (limit <= 0 || codePoints(data->Buf, data->BufTextLen) <= limit) return 0;
    int cut = 0, seen = 0;
    // Stops on the first byte of the character after the limit, so no character is cut in half.
    // With limit 3 and "abcd", cut ends at 3 and one byte is deleted.
    for (; cut < data->BufTextLen; ++cut)
        if ((static_cast<unsigned char>(data->Buf[cut]) & 0xC0) != 0x80 && seen++ == limit) break;
    data->DeleteChars(cut, data->BufTextLen - cut);
    return 0;
}

} // namespace

void TextFields::beginFrame(const std::vector<PlacedItem>& items) {
    typing_.reset();
    if (!ImGui::IsAnyItemActive()) editing_.clear();
    endEditOnClickElsewhere(items);
}

void TextFields::endEditOnClickElsewhere(const std::vector<PlacedItem>& items) {
    // A field being typed in would keep the click for itself (ImGui lets no other item take
    // the pointer while one is active), so that a tap on "Continue" only ended the typing.
    committed_ = nullptr;
    const ImGuiIO& io = ImGui::GetIO();
    if (!io.MouseClicked[0] || !ImGui::IsAnyItemActive()) return;
    for (const PlacedItem& item : items) {
        auto* in = item.o->getComponent<engine::InputField>();
        if (!in || !in->interactable) continue;
        ImGui::PushID(item.o);
        // The active id is compared with one rebuilt under item.o, so submit has to run with the
        // same id stack, or the field is never recognised here.
        const bool active = ImGui::GetActiveID() == ImGui::GetID(("##" + in->fieldName).c_str());
        ImGui::PopID();
        if (!active) continue;
        const ImVec2 m = io.MousePos;
        if (m.x >= item.ha.x && m.x < item.hb.x && m.y >= item.ha.y && m.y < item.hb.y) return;
        // Copied out before the erase, which destroys the buffer.
        const std::string typed = editing_[in];
        editing_.erase(in);
        ImGui::ClearActiveID();
        committed_ = in;
        if (typed != in->text) engine::ui::enterText(*in, typed);
        return;
    }
}

void TextFields::submit(const PlacedItem& item, engine::InputField& field, ImVec2 a, ImVec2 size,
                        const RenderContext& ctx) {
    auto* in = &field;
    const float px = in->fontSize * item.lookScale;
    // Scales the window font to the field's size: font size 24 at lookScale 2 is 48 px, which on a
    // 32 px font gives 1.5. It is set back to 1 below so later items are not affected.
    ImGui::SetWindowFontScale(px / ctx.fontPixels);
    std::string& buffer = editing_[in];
    const std::string id = "##" + in->fieldName;
    if (ImGui::GetActiveID() != ImGui::GetID(id.c_str()))
        buffer = in->text; // not being typed in: show what the game holds
    int limit = in->characterLimit;
    ImGui::SetCursorScreenPos(a);
    ImGui::SetNextItemWidth(size.x);
    // Centres the text vertically: a 60 px box with 24 px text gets 18 px above and below. A box
    // lower than its text gets no padding.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                        ImVec2(10 * item.lookScale, std::max(0.f, (size.y - px) / 2)));
    ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, ImVec4(0, 0, 0, 0.04f));
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, ImVec4(0, 0, 0, 0.06f));
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.08f, 0.08f, 0.1f, item.alpha));
    ImGui::InputTextWithHint(id.c_str(), in->placeholder.c_str(), &buffer,
                             ImGuiInputTextFlags_CallbackEdit, &limitCallback, &limit);
    ImGui::PopStyleColor(4);
    ImGui::PopStyleVar();
    ImGui::SetWindowFontScale(1);
    if (ImGui::IsItemActive()) typing_ = Typing{in->fieldName, buffer};
    // A field already committed by this frame's click is skipped, or the game would hear of the
    // same typing twice.
    if (ImGui::IsItemDeactivatedAfterEdit() && in != committed_) engine::ui::enterText(*in, buffer);
}

bool TextFields::typingIn(const engine::InputField* in) const {
    return editing_.count(in) && ImGui::IsAnyItemActive();
}

} // namespace platform
