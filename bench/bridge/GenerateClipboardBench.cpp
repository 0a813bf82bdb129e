// The bridge's one command with a 4 MB page image. Goal: from the handler's entry (the message's
// text) to the reply written, at most 1.3x the time Qt takes to read the same PNG alone ("ratio").
#include "bridge/ClientMessage.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>

namespace {

using namespace quorvel::bridge;

// An A4 page at 300 dpi with 2,000 coloured, antialiased strokes on a transparent background,
// as the extension renders "transparentBgWithStrokes": about 4 MB as PNG.
QByteArray pageImagePng()
{
    QImage image(2480, 3508, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QRandomGenerator random(25);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int stroke = 0; stroke < 2000; ++stroke) {
            QPointF point(random.bounded(image.width()), random.bounded(image.height()));
            QPainterPath path(point);
            for (int segment = 0; segment < 12; ++segment) {
                point += QPointF(random.bounded(60) - 30, random.bounded(40) - 20);
                path.lineTo(point);
            }
            painter.setPen(QPen(QColor::fromRgb(random.generate() | 0xFF000000u), 1.5 + random.bounded(3.0),
                                Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPath(path);
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
    return png;
}

const QByteArray& pagePng()
{
    static const QByteArray png = pageImagePng();
    return png;
}

QString commandText()
{
    const nlohmann::json command = {
        {"cmd", "generateClipboard"},
        {"transcribedText", "A recognised page of handwriting, a few hundred characters long."},
        {"backgroundImage", ""},
        {"backgroundRect", {0, 0, 595.5, 842}},
        {"backgroundImageWithStrokes", ""},
        {"transparentBgWithStrokes", pagePng().toBase64().toStdString()},
        {"ksfPageData", {{"section", 3}, {"owner", 27}, {"bookCode", 603}, {"pageNumber", 1}, {"noteUUID", "n"}}},
    };
    return QString::fromStdString(command.dump());
}

double secondsOf(const auto& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Side by side in each iteration: Qt reading the PNG alone, then the bridge's steps for one message
// (on its queue, then on the main thread). The time reported is the bridge's.
void BM_GenerateClipboardAgainstBareDecode(benchmark::State& state)
{
    const QByteArray& png = pagePng();
    const QString text = commandText();
    double bare = 0;
    double bridge = 0;
    for (auto _ : state) {
        bare += secondsOf([&] { benchmark::DoNotOptimize(QImage::fromData(png)); });
        const double seconds = secondsOf([&] {
            ClientMessageOutcome outcome = handleClientMessage(text.toUtf8());
            PasteboardManager::writePasteboard(*outcome.pasteboard);
            benchmark::DoNotOptimize(QString::fromStdString(jsonString(*outcome.reply)));
        });
        bridge += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["png_bytes"] = double(png.size());
    state.counters["message_bytes"] = double(text.size());
    state.counters["ratio"] = bridge / bare; // goal: <= 1.3
}
BENCHMARK(BM_GenerateClipboardAgainstBareDecode)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
