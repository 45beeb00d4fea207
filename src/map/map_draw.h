#pragma once

// The two writers of the map, on the model built by model_build; their text
// goes out through map_out.
void draw_svg();
void draw_geojson();
