/*
 * Chooses the map's format from a file name's ending and writes the map: model_build must run
 * before either writer, and out_end reports any failed write.
 */
#include "map/map.h"

#include "map/map_draw.h"
#include "map/map_model.h"
#include "map/map_out.h"

#include <cstring>
#include <strings.h>

int map_format_of(const char *name)
{
    if (std::strcmp(name, "-") == 0)
        return map_svg;
    const char *dot = std::strrchr(name, '.');
    const char *slash = std::strrchr(name, '/');
    // A dot that lies in a folder name, as in dir.v/map, is no ending.
    if (dot == nullptr || (slash != nullptr && slash > dot))
        return map_unknown_format;
    if (strcasecmp(dot, ".svg") == 0)
        return map_svg;
    if (strcasecmp(dot, ".geojson") == 0 || strcasecmp(dot, ".json") == 0)
        return map_geojson;
    return map_unknown_format;
}

bool map_write(std::FILE *file, int format, const map_source *source)
{
    model_build(source);
    out_begin(file);
    if (format == map_geojson)
        draw_geojson();
    else
        draw_svg();
    return out_end();
}
