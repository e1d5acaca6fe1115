// Writers of the files that stress inversion and plotting programs read: each
// turns a record's plane (or both planes) into its program's layout and
// conventions. They append text to a buffer that the caller writes out, so a
// conversion streams record by record.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "conversion/plane_choice.h"
#include "faultdata/fault_data.h"
#include "formats/catalogue_fields.h"

namespace pelvaro::formats {

enum class TOutputFormat { StressInverse, Satsi, Slick, MecaA, MecaC };
using TPlaneChoice = conversion::TPlaneChoice;

// The name of a format on the command line, and the format of a name.
const char* OutputFormatName(TOutputFormat format);
bool OutputFormatOfName(std::string_view name, TOutputFormat& format);

// An azimuth (strike, dip direction) into [0, 360) and a rake into
// (-180, 180]: the same angle, but that a negative azimuth rounds to the
// nearest single once turned up.
float NormalizedAzimuth(float azimuth);
float NormalizedRake(float rake);

// Longest text of FormatSingle.
inline constexpr std::size_t kMaxSingleText = 48;

// The shortest decimal text (point, never a comma) that the input reader
// reads back to the same single value; longer texts where its extended
// arithmetic would need them. Returns the length.
std::size_t FormatSingle(float value, char* out);
void AppendSingle(std::string& out, float value);

// The carried fields of one record as texts (empty: absent), with the column
// names that messages about them use.
struct TCarriedTexts {
    std::array<std::string_view, kCarriedKinds> Text{};
    std::string_view Get(int kind) const { return Text[static_cast<std::size_t>(kind - kFirstCarried)]; }
    void Set(int kind, std::string_view text) { Text[static_cast<std::size_t>(kind - kFirstCarried)] = text; }
};

// One record as the writers see it: the given plane and the auxiliary plane,
// each after the three passes (strike, dip, rake, dip direction, ...), and
// its carried texts. Auxiliary may be null unless the plane choice needs it
// or the format is meca-c.
struct TRecordPlanes {
    const TDat* Given = nullptr;
    const TDat* Auxiliary = nullptr;
    const TCarriedTexts* Carried = nullptr;  // null: nothing carried
    long long Line = 0;                      // input line, for messages
};

// SATSI's grid: cells of Size degrees, numbered from 0 at the data's
// smallest longitude and latitude (the origin). Records without lon and lat
// lie in cell 0 0. OneCell: every record lies in cell 0 0.
struct TCellGrid {
    double Size = 1;
    float Lon0 = 0, Lat0 = 0;
    bool OneCell = true;
    long long LastX = 0, LastY = 0;  // the largest cell numbers
};

// The cell number of a longitude or latitude.
long long CellNumber(float value, float origin, double size);

// Finds the grid of a catalogue's records as they come: the smallest lon
// and lat are the origin, the largest give the last cells (the cell number
// grows with the value). Fields that are not numbers are left out: the
// conversion reports them in order.
class TCellSurvey {
public:
    explicit TCellSurvey(double size) { grid_.Size = size; }
    void Add(std::string_view lon, std::string_view lat);
    TCellGrid Grid() const;

private:
    TCellGrid grid_;
    float lonMax_ = 0, latMax_ = 0;
    bool anyLon_ = false, anyLat_ = false;
};

// Where the records came from, for the messages of a writer, and the satsi
// grid.
struct TWriterSource {
    std::string Name;                                // input file
    std::array<std::string, kColumnKinds> Columns{};  // column names
    // Which carried fields the input has (kind kFirstCarried + k).
    std::array<bool, kCarriedKinds> Carries{};
    TCellGrid Grid;
};

class TFormatWriter {
public:
    virtual ~TFormatWriter() = default;
    // The lines before the first record (a comment line where the program
    // expects one).
    virtual void Begin(std::string& out) const = 0;
    // Checks what the format needs of a record's carried fields before it is
    // written: a field that must be a number and is not fails with
    // ECatalogueError; defaults put in for missing fields, and grid cells
    // rounded, are told once per writer with ShowMessage. Called on one
    // thread, in record order.
    virtual void Check(const TRecordPlanes& record) = 0;
    // The line or lines of one checked record. Keeps no state: several
    // threads may write records at once.
    virtual void Write(const TRecordPlanes& record, std::string& out) const = 0;
};

// A writer of the format for the plane choice.
std::unique_ptr<TFormatWriter> MakeFormatWriter(TOutputFormat format, TPlaneChoice planes, TWriterSource source);

}  // namespace pelvaro::formats
