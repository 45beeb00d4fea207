/*
 * Formats bytes as rows of 16, each with a decimal and hex offset, hex columns and a
 * printable-text column. hexdump checks its arguments and prints a title chosen by flags. It then
 * builds each row in a local buffer from hex_columns and text_column and writes it with one
 * fwrite. The column header is repeated every rows_per_header rows.
 */
#include "link/hexdump.h"

namespace {
constexpr char hex_digits[] = "0123456789abcdef";
constexpr int row_bytes = 16;
} // namespace

// Built by hand: the trace runs this for every byte of a firmware transfer.
int hex_columns(char *out, const unsigned char *bytes, int count, bool mid_gap)
{
    int n = 0;
    for (int i = 0; i < row_bytes; i++) {
        // Each byte gives two digits from its high and low nibble, so 0x3f gives "3f"; positions
        // past count become blanks so the text column stays aligned.
        out[n++] = i < count ? hex_digits[bytes[i] >> 4] : ' ';
        out[n++] = i < count ? hex_digits[bytes[i] & 15] : ' ';
        out[n++] = ' ';
        if (mid_gap && i == 7) {
            out[n++] = ' ';
            out[n++] = ' ';
        }
    }
    return n;
}

int text_column(char *out, const unsigned char *bytes, int count)
{
    int n = 0;
    for (int i = 0; i < count && i < row_bytes; i++)
        out[n++] = bytes[i] >= 0x20 && bytes[i] <= 0x7e ? static_cast<char>(bytes[i]) : '.';
    return n;
}

void hexdump(FILE *stream, int flags, const char *name, const void *buf, int length, int rows_per_header)
{
    if (stream == nullptr)
        return;
    if (buf == nullptr) {
        std::fputs("hexdump: invalid param buf ptr\n", stream);
        return;
    }
    if (length < 0) {
        std::fprintf(stream, "hexdump: invalid param len %d\n", length);
        return;
    }
    // A null or empty name gets no ": " after it.
    const char *sep = (name != nullptr && name[0] != '\0') ? ": " : "";
    if (flags == 0) {
        if (name == nullptr)
            std::fprintf(stream, "hexdump: buffer addr 0x%p, length %d (0x%x):\n", buf, length,
                         static_cast<unsigned>(length));
        else
            std::fprintf(stream, "hexdump: %s%sbuffer addr 0x%p, length %d (0x%x):\n", name, sep, buf, length,
                         static_cast<unsigned>(length));
    } else if (flags & 1) {
        if (name == nullptr)
            std::fprintf(stream, "hexdump: length %d (0x%x):\n", length, static_cast<unsigned>(length));
        else
            std::fprintf(stream, "%s%slength %d (0x%x):\n", name, sep, length, static_cast<unsigned>(length));
    } else if (flags & 2) {
        std::fprintf(stream, "length %d (0x%x):\n", length, static_cast<unsigned>(length));
    }

    static const char header[] =
        "Dec  Hex |  0  1  2  3  4  5  6  7    8  9  a  b  c  d  e  f | 0123456789abcdef\n";
    const auto *bytes = static_cast<const unsigned char *>(buf);
    for (int row = 0, at = 0; at < length; row++, at += 16) {
        // With rows_per_header 10, rows 0, 10 and 20 get the header, and each repeat follows a
        // blank line.
        if (rows_per_header != 0 && row % rows_per_header == 0) {
            if (row != 0)
                std::fputs("\n", stream);
            std::fputs(header, stream);
        }
        // The last row can be short: a length of 20 gives a second row of 4 bytes.
        int count = length - at < 16 ? length - at : 16;
        char line[96];
        // Offset 32 starts its row with "  32 0020| "; adding 50 hex, 2 separator, 16 text and 1
        // newline characters, a row takes 80 of the 96 bytes.
        int n = std::snprintf(line, sizeof line, "%4d %04x| ", at, static_cast<unsigned>(at));
        n += hex_columns(line + n, bytes + at, count, true);
        line[n++] = '|';
        line[n++] = ' ';
        n += text_column(line + n, bytes + at, count);
        line[n++] = '\n';
        std::fwrite(line, 1, static_cast<size_t>(n), stream);
    }
}
