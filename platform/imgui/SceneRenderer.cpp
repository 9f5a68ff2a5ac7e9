#include "platform/imgui/SceneRenderer.h"

#include "platform/imgui/ControlReadiness.h"
#include "platform/imgui/Paint.h"

namespace platform {

SceneRenderer::SceneRenderer() = default;
SceneRenderer::~SceneRenderer() = default;

bool SceneRenderer::isDialog(const engine::GameObject& o) {
    return o.modal;
}

bool SceneRenderer::canAct(const engine::Button& button) {
    return platform::canAct(button);
}

void SceneRenderer::draw(const engine::Scene& scene, const RenderContext& ctx, float dt) {
    motion_.beginFrame(dt);
    const auto& l = ctx.layout;
    scrolling_.beginFrame(l);
    const ImVec2 canvasA(l.origin.x, l.origin.y - scrolling_.canvasScroll());
    const ImVec2 canvasB(canvasA.x + l.width * l.scale, canvasA.y + l.height * l.scale);
    ImFont* font = ctx.font ? ctx.font : ImGui::GetFont();
    layout_.layOut(scene, l, canvasA, canvasB, font);
    auto& items = layout_.items();
    scrolling_.settleCanvas(items, l, canvasA.y);
    motion_.forgetUnseen();
    followPages(l);

    ImDrawList& dl = beginCanvas(ctx);
    // Two layers per item, the look under the text being typed.
    dl.ChannelsSplit(2 * static_cast<int>(items.size()) + 1);
    presses_.submit(items, layout_.clips(), dl, ctx);
    record_.begin(ctx, layout_.clips());
    painter_.paintAll(items, dl);
    dl.ChannelsMerge();
    presses_.endFrame();
    celebration_.paintBursts(items, motion_, dl, canvasA, canvasB, l.scale);
    if (scrolling_.scrollEnd() > 0) scrolling_.paintHints(dl, l, font);
    // Effects are drawn over everything and take no clicks.
    celebration_.paintEffects(scene, items, dl, canvasA, canvasB, l.scale);
    endCanvas(ctx);
}

void SceneRenderer::followPages(const PortraitLayout& l) {
    // The pages and popups on show: when they change, the focus goes to the main action. A
    // window of another width (a phone turned on its side) brings the popup on show into view
    // as well; a shorter one (a keyboard that shrinks the page) keeps the scroll.
    const bool reshaped = scrolling_.widthChanged(l);
    const bool changed = presses_.pagesChanged(layout_.items());
    if (changed || reshaped) scrolling_.bringIntoView(layout_.items(), l);
}

ImDrawList& SceneRenderer::beginCanvas(const RenderContext& ctx) {
    // The window is the canvas's colour edge to edge: a window of another shape shows bands
    // of the page around the canvas, never black bars.
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, paint::col(style::kPalette.canvas));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    if (ctx.font) ImGui::PushFont(ctx.font);
    ImGui::Begin("##canvas", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoScrollWithMouse);
    return *ImGui::GetWindowDrawList();
}

void SceneRenderer::endCanvas(const RenderContext& ctx) {
    ImGui::End();
    if (ctx.font) ImGui::PopFont();
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor();
}

} // namespace platform
