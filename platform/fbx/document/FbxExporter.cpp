/*
 * Runs one export. initialize() resolves the writer format, opens a FileSink on a temporary file,
 * and remembers the file name, format and settings. exportScene() turns the settings into export
 * options, builds the sections, encodes them into the sink and commits it. Each failure path
 * records a reason and resets the sink, so each successful initialize() allows at most one
 * exportScene().
 */
#include "document/FbxExporter.h"

#include "document/FbxDocumentBuilder.h"
#include "format/FbxEncoder.h"
#include "scene/FbxIOSettings.h"
#include "scene/FbxManager.h"
#include "scene/FbxScene.h"

namespace fbx {

namespace {

constexpr const char *kCreator = "CameraTrackRecorder FBX layer 1.0";

} // namespace

Exporter::Exporter(Manager &manager, std::string name)
    : manager_(&manager), name_(std::move(name)) {}

Exporter::~Exporter() = default;

Exporter *Exporter::create(Manager &manager, std::string name) {
    return manager.adopt(std::make_unique<Exporter>(manager, std::move(name)));
}

bool Exporter::initialize(const std::string &fileName, int format, IOSettings *settings) {
    sink_.reset(); // an earlier, unexported file is dropped
    error_.clear();
    movedAsideTo_.clear();
    const IOPluginRegistry &registry = manager_->ioPluginRegistry();
    // -1 picks the registry's native format. A format without an encoding is refused before any
    // file is created.
    const int chosen = format == -1 ? registry.nativeWriterFormat() : format;
    if (!registry.writerEncoding(chosen)) {
        error_ = "Writer format " + std::to_string(chosen) + " cannot be written";
        return false;
    }
    auto sink = std::make_unique<FileSink>();
    if (!sink->open(fileName)) {
        error_ = sink->errorText();
        return false;
    }
    sink_ = std::move(sink);
    fileName_ = fileName;
    format_ = chosen;
    // Null settings fall back to the manager's settings as they are at this call; when both are
    // null, exportScene uses defaults.
    settings_ = settings ? settings : manager_->ioSettings();
    return true;
}

bool Exporter::exportScene(Scene *scene) {
    if (!sink_) {
        error_ = "Exporter not initialised";
        return false;
    }
    if (!scene) {
        error_ = "No scene";
        sink_.reset();
        return false;
    }
    // Options missing from the settings leave animation and global settings on and keep the
    // format's own encoding.
    const IOSettings defaults("defaults");
    const IOSettings &settings = settings_ ? *settings_ : defaults;
    ExportOptions options;
    options.animation = settings.boolOption(option::kAnimation, true);
    options.globalSettings = settings.boolOption(option::kGlobalSettings, true);
    // The ascii format writes text; the option also turns the binary one to text.
    Encoding encoding = *manager_->ioPluginRegistry().writerEncoding(format_);
    if (settings.boolOption(option::kAsciiFbx, false))
        encoding = Encoding::Ascii;

    DocumentInfo info;
    info.created = currentFileStamp();
    info.creator = kCreator;
    info.fileName = fileName_;
    {
        const std::vector<Record> sections = buildDocument(*scene, options);
        if (!encodeDocument(sections, info, encoding, sink_->stream())) {
            error_ = "File too large for binary FBX (4 GiB at most)";
            sink_.reset();
            return false;
        }
    }
    // On success error_ is cleared, so lastErrorText reads empty.
    const bool committed = sink_->commit();
    error_ = committed ? std::string() : sink_->errorText();
    movedAsideTo_ = sink_->movedAsideTo();
    sink_.reset();
    return committed;
}

} // namespace fbx
