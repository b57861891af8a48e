// What a repaint of the view costs once the picture is computed, next to
// what computing it costs. A repaint maps the kept grid onto the client area
// (after a resize) or only copies the kept screen image (after uncovering);
// neither runs an iteration.
#include <utility>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include "engine/render/grid_renderer.h"
#include "ui/julia_picture.h"
#include "ui/vexmira_view.h"

namespace {

struct Case {
    const char* name;
    QSize grid;
    QSize client;
};

constexpr Case kCases[] = {
    {"grid640x480_on_640x480", {640, 480}, {640, 480}},
    {"grid640x480_on_1280x960_filled", {640, 480}, {1280, 960}},
    {"grid640x480_on_1300x1000_filled", {640, 480}, {1300, 1000}},
    {"grid640x480_on_333x251", {640, 480}, {333, 251}},
    {"grid1024x768_on_1920x1080", {1024, 768}, {1920, 1080}},
};

vexmira::FractalState StateFor(const Case& c)
{
    vexmira::FractalState state;
    state.m_nWidth = c.grid.width();
    state.m_nHeight = c.grid.height();
    return state;
}

// The grid of state computed and kept.
void ComputeInto(CJuliaPicture& picture, vexmira::GridRenderer& renderer, const vexmira::FractalState& state)
{
    vexmira::GridImage grid;
    renderer.Render(state, grid);
    picture.Adopt(state, std::move(grid));
}

// The grid computed afresh: what every repaint would cost without keeping it.
void Compute(benchmark::State& run, const Case& c)
{
    vexmira::FractalState state = StateFor(c);
    CJuliaPicture picture;
    vexmira::GridRenderer renderer;
    for (auto _ : run) {
        // A different window each time, as a change of the view would give.
        state.m_xMax = state.m_xMax == 1.8f ? 1.8000001f : 1.8f;
        ComputeInto(picture, renderer, state);
    }
}

// A repaint after a resize: the kept grid mapped onto the client area.
void Map(benchmark::State& run, const Case& c)
{
    CJuliaPicture picture;
    vexmira::GridRenderer renderer;
    ComputeInto(picture, renderer, StateFor(c));
    for (auto _ : run) {
        QImage image = picture.Map(c.client, CJuliaPicture::Surface::Screen);
        benchmark::DoNotOptimize(image.constBits());
    }
    run.counters["pixels/s"] =
        benchmark::Counter(double(c.client.width()) * c.client.height(), benchmark::Counter::kIsIterationInvariantRate);
}

// The whole paint of the widget, as when it is uncovered: paint event,
// kept screen image drawn into the widget's backing image.
void ViewRepaint(benchmark::State& run, const Case& c)
{
    CVexmiraView view;
    view.State() = StateFor(c);
    const QMargins edge = view.contentsMargins();
    view.resize(c.client + QSize(edge.left() + edge.right(), edge.top() + edge.bottom()));
    QImage target(view.size(), QImage::Format_RGB32);
    view.render(&target);
    for (auto _ : run) {
        view.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    if (view.Picture().ComputeCount() != 1)
        run.SkipWithError("the picture was computed again during repaints");
}

// A pointer move during a drag: the rectangle of the window a release there
// would give, as the user sees it follow the pointer.
void DragMove(benchmark::State& run, const Case& c)
{
    CVexmiraView view;
    view.State() = StateFor(c);
    const QMargins edge = view.contentsMargins();
    view.resize(c.client + QSize(edge.left() + edge.right(), edge.top() + edge.bottom()));
    const QPointF origin(edge.left(), edge.top());
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons held) {
        QMouseEvent event(type, origin + at, view.mapToGlobal(origin + at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
    };
    send(QEvent::MouseButtonPress, QPointF(10, 10), Qt::LeftButton);
    int x = 100;
    for (auto _ : run) {
        x = x == 100 ? 101 : 100;
        send(QEvent::MouseMove, QPointF(x, 200), Qt::LeftButton);
    }
    if (view.BandRect().isNull())
        run.SkipWithError("no rectangle shown");
}

// One wheel notch: the zoom step and the new picture computed and mapped.
void WheelStep(benchmark::State& run, const Case& c)
{
    CVexmiraView view;
    view.State() = StateFor(c);
    const QMargins edge = view.contentsMargins();
    view.resize(c.client + QSize(edge.left() + edge.right(), edge.top() + edge.bottom()));
    QImage target(view.size(), QImage::Format_RGB32);
    const QPointF at(edge.left() + c.client.width() / 3, edge.top() + c.client.height() / 3);
    bool in = true;
    for (auto _ : run) {
        QWheelEvent event(at, view.mapToGlobal(at), QPoint(), QPoint(0, in ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &event);
        in = !in;
        view.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const Case& c : kCases) {
        benchmark::RegisterBenchmark((std::string("Compute/") + c.name).c_str(), Compute, c)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("MapKeptGrid/") + c.name).c_str(), Map, c)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("ViewRepaint/") + c.name).c_str(), ViewRepaint, c)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("DragMove/") + c.name).c_str(), DragMove, c)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("WheelStep/") + c.name).c_str(), WheelStep, c)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
