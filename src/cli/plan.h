// A radio's plan as the screens show it: the hardware parameters, the
// default split and the six channels, decoded from an image. Two plans are
// compared cell by cell, in the hardware form's and the channel list's words.
#pragma once

#include "model/channels.h"
#include "model/hardware.h"
#include "model/image.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct RadioPlan {
    Hardware hardware;
    Channels channels;
    bool has_split = false; // a 70-byte file and the radio hold none
    Image image{};
};

// The plan of a data file, loaded as the screen opens it; empty when the
// file cannot be loaded, with `why` saying so.
std::optional<RadioPlan> plan_of_file(const std::string& path, std::string& why);

// The plan an image holds, without a split, as a read from the radio gives
// it.
RadioPlan plan_of_image(std::span<const uint8_t, eeprom_size> image);

// One difference as its parts: "CH-3 RX FREQ", "150.00000", "151.00000".
struct PlanChange {
    std::string field, before, after;
};

struct PlanDifferences {
    // "CH-3 RX FREQ 150.00000 -> 151.00000": the hardware rows first, then
    // channel by channel in the list's column order.
    std::vector<std::string> differences;
    std::vector<PlanChange> changes; // the same, a part each
    // What differs and is not the plan: the name field, the privilege byte,
    // and other bytes when the plans are the same.
    std::vector<std::string> notes;
};

// What turns `from` into `to`. The split is compared when both hold one; a
// channel not in use equals any other channel not in use.
PlanDifferences compare_plans(const RadioPlan& from, const RadioPlan& to);
