// The pass over the pending stills as the card's thread runs it for each frame, under the lock the
// window holds: with no still due (the common case, every frame), and with one still due (its
// conversion and the JPEG file on disk) against Qt's JPEG writer alone on the same picture.

#include "DeckLinkApi.h"
#include "PixelConversion.h"
#include "RatioReport.h"
#include "StillFrameWriter.h"
#include "StudioFrame.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QMutex>
#include <QTemporaryDir>
#include <QVector>
#include <benchmark/benchmark.h>
#include <limits>
#include <vector>

namespace {

class BenchFrame : public IDeckLinkVideoInputFrame {
public:
    explicit BenchFrame(std::vector<std::uint8_t> uyvy) : pixels(std::move(uyvy)) {}
    HRESULT QueryInterface(REFIID, void **object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    std::int32_t GetWidth() override { return kStillWidth; }
    std::int32_t GetHeight() override { return kStillHeight; }
    std::int32_t GetRowBytes() override { return kStillWidth * 2; }
    BMDPixelFormat GetPixelFormat() override { return bmdFormat8BitYUV; }
    BMDFrameFlags GetFlags() override { return 0; }
    HRESULT GetBytes(void **buffer) override {
        *buffer = pixels.data();
        return S_OK;
    }

private:
    std::vector<std::uint8_t> pixels;
};

void BM_PassNoStillDue(benchmark::State &state) {
    BenchFrame frame(studioFrame());
    StillFrameWriter writer;
    QMutex pendingImagesMutex;
    QVector<PendingImage> pendingImages;
    for (int still = 0; still < state.range(0); ++still)
        pendingImages.append({std::numeric_limits<std::int32_t>::max(), "never.jpg"});
    for (auto _ : state) {
        QMutexLocker lock(&pendingImagesMutex);
        writer.handleFrame(pendingImages, &frame);
    }
    state.SetLabel("pending stills: " + std::to_string(state.range(0)));
}
BENCHMARK(BM_PassNoStillDue)->Arg(1)->Arg(10)->UseRealTime();

void BM_PassWritingDueStill(benchmark::State &state) {
    QTemporaryDir folder;
    const QString path = folder.filePath("still.jpg");
    BenchFrame frame(studioFrame());
    StillFrameWriter writer;
    QMutex pendingImagesMutex;
    QVector<PendingImage> pendingImages;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path); // the pass would move the last one aside and keep it
        state.ResumeTiming();
        QMutexLocker lock(&pendingImagesMutex);
        pendingImages.append({0, path});
        writer.handleFrame(pendingImages, &frame);
    }
    if (!pendingImages.isEmpty() || !QImage(path).size().isValid())
        state.SkipWithError("no still written");
}
BENCHMARK(BM_PassWritingDueStill)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_QtJpegWriterAlone(benchmark::State &state) {
    QTemporaryDir folder;
    const QString path = folder.filePath("still.jpg");
    const std::vector<std::uint8_t> uyvy = studioFrame();
    std::vector<std::uint8_t> rgb(kRgbStillBytes);
    convertUyvyToRgb(uyvy.data(), rgb.data());
    const QImage still(rgb.data(), kStillWidth, kStillHeight, QImage::Format_RGB888);
    for (auto _ : state) {
        QImageWriter jpegWriter(path, QByteArray());
        if (!jpegWriter.write(still))
            state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_QtJpegWriterAlone)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv); // image format plug-ins are found through it
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReport report;
    report.addRatio("BM_PassWritingDueStill/real_time", "BM_QtJpegWriterAlone/real_time", "<= 1.3");
    benchmark::RunSpecifiedBenchmarks(&report);
    benchmark::Shutdown();
    return 0;
}
