#pragma once

// The one card that RECORDER_CAPTURE=virtual puts in the machine: a readable model name, the usual
// SD, HD and UHD modes, 8-bit YUV 4:2:2 without conversion in every 1080-line mode, and streams
// that deliver a moving test pattern at the mode's frame rate on a thread of their own.

#include "StandInCard.h"

StandInCardSet virtualCardSet();
