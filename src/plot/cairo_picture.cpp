// The outputs shared by the plot unit's pictures.
#include "plot/cairo_picture.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <algorithm>
#include <cfenv>
#include <cstdlib>
#include <ctime>
#include <exception>

#include "plot/picture_file.h"

namespace pelvaro::plot {

namespace {

void DrawOn(cairo_surface_t* surface, const TDrawing& draw, double side) {
    cairo_t* cr = cairo_create(surface);
    draw(cr, side);
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status != CAIRO_STATUS_SUCCESS) throw EPlotError(std::string("Cannot draw the picture: ") + cairo_status_to_string(status));
}

// cairo, pixman and the font libraries may leave floating-point flags
// raised, which the core's passes would take for their own errors: the
// drawing leaves the floating-point environment as it found it.
class TFloatingPointGuard {
public:
    TFloatingPointGuard() { std::fegetenv(&env_); }
    ~TFloatingPointGuard() { std::fesetenv(&env_); }
    TFloatingPointGuard(const TFloatingPointGuard&) = delete;
    TFloatingPointGuard& operator=(const TFloatingPointGuard&) = delete;

private:
    std::fenv_t env_;
};

struct TSinkState {
    const TPictureSink* Sink;
    std::exception_ptr Error;
};

cairo_status_t WriteToSink(void* closure, const unsigned char* data, unsigned int length) {
    auto* state = static_cast<TSinkState*>(closure);
    if (state->Error) return CAIRO_STATUS_WRITE_ERROR;
    try {
        return (*state->Sink)(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
    } catch (...) {
        // Nothing may cross cairo's frames: the error is raised again after.
        state->Error = std::current_exception();
        return CAIRO_STATUS_WRITE_ERROR;
    }
}

void Check(cairo_status_t status, TSinkState& state) {
    if (state.Error) std::rethrow_exception(state.Error);
    if (status != CAIRO_STATUS_SUCCESS)
        throw EPlotError(std::string("Cannot write the picture: ") + cairo_status_to_string(status));
}

cairo_surface_t* ImageSurface(int side) {
    return cairo_image_surface_create(CAIRO_FORMAT_RGB24, side, side);
}

}  // namespace

namespace {

// The creation date of a PDF: SOURCE_DATE_EPOCH when it is set, as builds
// that must come out the same byte for byte ask; else cairo's (now).
void SetCreationDate(cairo_surface_t* surface) {
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (epoch == nullptr || *epoch == 0) return;
    char* end = nullptr;
    const long long seconds = std::strtoll(epoch, &end, 10);
    if (*end != 0 || seconds < 0) return;
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (gmtime_r(&t, &tm) == nullptr) return;
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, text);
}

// cairo names the SVG's top group after a counter of all surfaces made in
// the program so far; the same picture gets the same name wherever it is made.
void NameSvgGroup(std::string& svg) {
    const std::string key = "<g id=\"surface";
    const std::size_t at = svg.find(key);
    if (at == std::string::npos) return;
    const std::size_t digits = at + key.size();
    std::size_t end = digits;
    while (end < svg.size() && svg[end] >= '0' && svg[end] <= '9') ++end;
    svg.replace(digits, end - digits, "1");
}

}  // namespace

std::vector<unsigned char> DrawingBytes(const TDrawing& draw, TPictureFormat format, int pngSide) {
    std::vector<unsigned char> bytes;
    WriteDrawing(draw, format, pngSide, [&](const unsigned char* data, std::size_t length) {
        bytes.insert(bytes.end(), data, data + length);
        return true;
    });
    return bytes;
}

void SaveDrawing(const TDrawing& draw, const std::string& path, TPictureFormat format, int pngSide) {
    TPictureFile file(path, DrawingBytes(draw, format, pngSide));
    file.Commit();
}

void WriteDrawing(const TDrawing& draw, TPictureFormat format, int pngSide, const TPictureSink& sink) {
    const TFloatingPointGuard guard;
    if (format == TPictureFormat::Svg) {
        std::string svg;
        const TPictureSink collect = [&](const unsigned char* data, std::size_t length) {
            svg.append(reinterpret_cast<const char*>(data), length);
            return true;
        };
        TSinkState state{&collect, nullptr};
        cairo_surface_t* surface = cairo_svg_surface_create_for_stream(WriteToSink, &state, kVectorSide, kVectorSide);
        struct TSurface {
            cairo_surface_t* s;
            ~TSurface() { cairo_surface_destroy(s); }
        } owner{surface};
        Check(cairo_surface_status(surface), state);
        DrawOn(surface, draw, kVectorSide);
        cairo_surface_finish(surface);
        Check(cairo_surface_status(surface), state);
        NameSvgGroup(svg);
        if (!sink(reinterpret_cast<const unsigned char*>(svg.data()), svg.size()))
            throw EPlotError(std::string("Cannot write the picture: ") + cairo_status_to_string(CAIRO_STATUS_WRITE_ERROR));
        return;
    }
    TSinkState state{&sink, nullptr};
    cairo_surface_t* surface = nullptr;
    double side = kVectorSide;
    switch (format) {
        case TPictureFormat::Svg:  // above
        case TPictureFormat::Pdf:
            surface = cairo_pdf_surface_create_for_stream(WriteToSink, &state, side, side);
            cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Pelvaro");
            SetCreationDate(surface);
            break;
        case TPictureFormat::Png:
            if (pngSide < kMinPngSide || pngSide > kMaxPngSide)
                throw EPlotError("The side of a PNG picture must be from " + std::to_string(kMinPngSide) + " to " +
                                 std::to_string(kMaxPngSide) + " pixels");
            side = pngSide;
            surface = ImageSurface(pngSide);
            break;
    }
    struct TSurface {
        cairo_surface_t* s;
        ~TSurface() { cairo_surface_destroy(s); }
    } owner{surface};
    Check(cairo_surface_status(surface), state);
    DrawOn(surface, draw, side);
    if (format == TPictureFormat::Png) {
        Check(cairo_surface_write_to_png_stream(surface, WriteToSink, &state), state);
    } else {
        cairo_surface_finish(surface);
        Check(cairo_surface_status(surface), state);
    }
}

TImage RenderDrawing(const TDrawing& draw, int side) {
    const TFloatingPointGuard guard;
    side = std::max(side, 1);
    cairo_surface_t* surface = ImageSurface(side);
    struct TSurface {
        cairo_surface_t* s;
        ~TSurface() { cairo_surface_destroy(s); }
    } owner{surface};
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        throw EPlotError(std::string("Cannot draw the picture: ") + cairo_status_to_string(cairo_surface_status(surface)));
    DrawOn(surface, draw, side);
    cairo_surface_flush(surface);
    TImage image;
    image.Width = side;
    image.Height = side;
    image.Stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    image.Pixels.assign(data, data + static_cast<std::size_t>(image.Stride) * side);
    return image;
}


namespace {
constexpr const char* kFont = "DejaVu Sans";
}  // namespace

double TextWidth(cairo_t* cr, const std::string& text, double size, bool bold) {
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    return e.x_advance;
}

void DrawText(cairo_t* cr, const std::string& text, double x, double y, double size, double align, double width,
              bool bold) {
    double w = TextWidth(cr, text, size, bold);
    if (w > width && w > 0) {
        size *= width / w;
        w = width;
    }
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x - align * w, y);
    cairo_show_text(cr, text.c_str());
    cairo_new_path(cr);
}

}  // namespace pelvaro::plot
