// The outputs every picture of the plot unit shares: a drawing function run
// on a cairo surface of SVG, PDF or PNG, or on pixels in memory, and the
// texts drawn on it. For the plot unit's own files; callers outside it use
// the pictures' own functions.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

#include "plot/stereonet.h"

namespace pelvaro::plot {

// Draws a square picture of the given side (in the surface's units, y
// downwards) with cr.
using TDrawing = std::function<void(cairo_t* cr, double side)>;

// The drawing in the format, its bytes handed to sink; pngSide is the PNG's
// side in pixels, SVG and PDF pictures are kVectorSide points. Throws
// EPlotError when drawing or the sink fails.
void WriteDrawing(const TDrawing& draw, TPictureFormat format, int pngSide, const TPictureSink& sink);

// The drawing's bytes in the format, and the drawing written into a file of
// the output-file step (nothing is left behind on failure).
std::vector<unsigned char> DrawingBytes(const TDrawing& draw, TPictureFormat format, int pngSide);
void SaveDrawing(const TDrawing& draw, const std::string& path, TPictureFormat format, int pngSide);

// The drawing as pixels of the given side.
TImage RenderDrawing(const TDrawing& draw, int side);

// The text drawn at (x, y) of its baseline, aligned left (align 0), centred
// (0.5) or right (1), made smaller to fit in width.
void DrawText(cairo_t* cr, const std::string& text, double x, double y, double size, double align, double width,
              bool bold = false);
double TextWidth(cairo_t* cr, const std::string& text, double size, bool bold = false);

}  // namespace pelvaro::plot
