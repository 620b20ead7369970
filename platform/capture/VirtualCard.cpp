/*
 * Builds the virtual card set: one device with a model name, the test-pattern flag and ten display
 * modes. Each mode gets a four-character code and is supported only when it is 1080 lines high.
 */
#include "VirtualCard.h"

namespace {

constexpr BMDDisplayMode fourCharacterCode(const char (&code)[5]) {
    // Packs the four characters big-endian, so "abcd" gives 0x61626364.
    return BMDDisplayMode(std::uint8_t(code[0])) << 24 |
           BMDDisplayMode(std::uint8_t(code[1])) << 16 |
           BMDDisplayMode(std::uint8_t(code[2])) << 8 | BMDDisplayMode(std::uint8_t(code[3]));
}

StandInDisplayMode mode(const char16_t *name, const char (&code)[5], std::int32_t width,
                        std::int32_t height, BMDTimeValue frameDuration, BMDTimeScale timeScale) {
    StandInDisplayMode mode;
    mode.name = name;
    mode.code = fourCharacterCode(code);
    mode.width = width;
    mode.height = height;
    // The rate is timeScale / frameDuration: 30000 / 1001 is about 29.97 frames a second.
    mode.frameDuration = frameDuration;
    mode.timeScale = timeScale;
    // Every 1080-line mode is supported, and every other mode, such as 2160p25, is not.
    mode.support = height == 1080 ? bmdDisplayModeSupported : bmdDisplayModeNotSupported;
    return mode;
}

} // namespace

StandInCardSet virtualCardSet() {
    StandInDevice card;
    card.modelName = u"Virtual Capture Card (test pattern)";
    card.testPattern = true;
    // Interlaced 60 runs at the broadcast field rate of 59.94, so it delivers 29.97 frames a
    // second, as studio equipment sold under that name does; 1080p30 runs at a plain 30.
    card.modes = {
        mode(u"NTSC", "ntsc", 720, 486, 1001, 30000),
        mode(u"PAL", "pal ", 720, 576, 1000, 25000),
        mode(u"720p50", "7p50", 1280, 720, 1000, 50000),
        mode(u"1080p24", "1p24", 1920, 1080, 1000, 24000),
        mode(u"1080p25", "1p25", 1920, 1080, 1000, 25000),
        mode(u"1080p30", "1p30", 1920, 1080, 1000, 30000),
        mode(u"1080i50", "1i50", 1920, 1080, 1000, 25000),
        mode(u"1080i60", "1i60", 1920, 1080, 1001, 30000),
        mode(u"1080p50", "1p50", 1920, 1080, 1000, 50000),
        mode(u"2160p25", "4p25", 3840, 2160, 1000, 25000),
    };
    StandInCardSet cards;
    cards.devices.push_back(card);
    return cards;
}
