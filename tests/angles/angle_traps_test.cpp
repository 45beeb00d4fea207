/*
 * Checks angle_dropped_number and angle_direction_letter against a table of angle texts. For each
 * case it expects a dropped number exactly when the row names one, and then checks that number's
 * text and the letter that drops it. It always checks the direction letter, expecting 0 where the
 * text has none. SCOPED_TRACE tags each failure with the case's text.
 */
#include "angles/angles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TrapCase {
    const char *text;
    const char *dropped; // the number a direction letter drops, nullptr for none
    char letter;         // the letter that drops it
    char direction;      // angle_direction_letter
};

const TrapCase trap_cases[] = {
    {"1e3d", "1", 'e', 'e'},
    {"30d 15 N", "15", 'N', 'N'},
    {"30d 1.5 N", "1.5", 'N', 'N'},
    {"N 39d 23.7m 33.9c", nullptr, 0, 'N'},
    {"39d 44m 21.5c N", nullptr, 0, 'N'},
    {"W104d59m5c", nullptr, 0, 'W'},
    {"104d59m5cW", nullptr, 0, 'W'},
    {"-10d30m", nullptr, 0, 0},
    // The other two notations have no letters.
    {"45:22:33", nullptr, 0, 0},
    {"45.22.64", nullptr, 0, 0},
};

TEST(AngleTraps, DroppedNumberAndDirectionLetter)
{
    for (const TrapCase &c : trap_cases) {
        SCOPED_TRACE(c.text);
        const char *number = nullptr;
        int length = 0;
        char letter = 0;
        bool dropped = angle_dropped_number(c.text, &number, &length, &letter);
        EXPECT_EQ(dropped, c.dropped != nullptr);
        if (dropped && c.dropped != nullptr) {
            // The number is compared as length characters of its own, so the text need not end
            // there.
            EXPECT_EQ(std::string(number, static_cast<size_t>(length)), c.dropped);
            EXPECT_EQ(letter, c.letter);
        }
        EXPECT_EQ(angle_direction_letter(c.text), c.direction);
    }
}

} // namespace
