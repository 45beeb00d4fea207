#pragma once

// What the map is drawn from, besides rule_table and conf_image.
struct map_source {
    const char *rules_file;
    int rules_read;       // records stored before the reading ended
    bool check_passed;    // the file read to its end
    int failed_line;      // the line the reading stopped at, 0 when it never began
    bool station_known;   // conf_image holds the station of a file that read
    const char *station_file;
    const char *no_station_why; // why not, when not
};
