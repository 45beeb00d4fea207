#pragma once

// The configuration file's vocabulary, shared by its reader and its check.

enum conf_item {
    item_dstar = 2,
    item_tnc = 3,
    item_host = 4,
    item_call = 9,
    item_ssid = 10,
    item_position = 11,
    item_widemax = 14,
    item_widetotal = 15,
    item_haltonerr = 16,
    item_dropmangld = 17,
    item_fixvalid = 18,
    item_relay = 19,
    item_nsr = 20,
    item_log = 32,
    item_dupewin = 34,
    item_digipath = 35,
};

struct conf_keyword {
    const char *keyword;
    int item;
};

constexpr int conf_keyword_count = 17;
extern const conf_keyword conf_keywords[conf_keyword_count];

// Delimiters of the keyword (and the latitude), of an argument, and of the
// Digi Path, which keeps its commas.
constexpr const char *keyword_delims = " \t,";
constexpr const char *argument_delims = "#/; \t,";
constexpr const char *digi_path_delims = "#/; \t";

constexpr int digi_component_max = 8;
constexpr int digi_slots = 8;
