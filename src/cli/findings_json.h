// The commands' findings as JSON: a plan's hardware and channels, a file's
// faults, the differences between two plans.
#pragma once

#include "cli/check.h"
#include "cli/json.h"
#include "cli/plan.h"
#include "model/channels.h"
#include "model/hardware.h"

#include <vector>

// {"freq_band": "UHF", "prescaler": "1/64", "chan_step": "5.0,6.25KHZ",
//  "if_mhz": 45.1, "local_offset": "LOWER", "ref_osc": "INT",
//  "default_split_mhz": 5.0}
Json hardware_json(const Hardware& hw);

// One object a channel, CH-1 first: "channel" its number, "in_use", the
// frequencies in MHz ("rx_mhz", "tx_mhz"), "tx_inhibit", and the tones of
// the channel's kind as their table values ("decoder_ctcss" and
// "encoder_ctcss" in Hz, "decoder_dcs" and "encoder_dcs" the code "023"),
// null where there is none.
Json channels_json(const Channels& channels);

// [{"kind": "sum", "text": "the sum is wrong: ..."}, ...]
Json faults_json(const std::vector<Fault>& faults);

// Adds "differences" ([{"field", "before", "after"}]) and "notes" (their
// lines) to `obj`.
void put_differences(Json& obj, const PlanDifferences& found);
