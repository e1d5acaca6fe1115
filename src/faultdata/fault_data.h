// One fault datum, the data set of the main window, and the three passes that
// show the input angles and derive the fault plane, slip line and sense of slip.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/large_memory.h"

namespace pelvaro {

struct TDat {
    float Strike = 0;
    float Dip = 0;
    float Rake = 0;
    float Faz = 0;  // dip direction of the plane
    float Fpl = 0;  // dip of the plane
    float Saz = 0;  // azimuth of the downward slip line
    float Spl = 0;  // plunge of the downward slip line
    char Sense = 0;  // 'S', 'R', 'D' or 'N'; 0 until the slip pass has run

    std::string_view SenseText() const { return Sense == 0 ? std::string_view{} : std::string_view{&Sense, 1}; }
};

// The records of a data set, in memory for large arrays: a million of them
// take 32 MB.
using TDatArray = std::vector<TDat, TLargeAllocator<TDat>>;

// Records 1..DataCount hold the data; record 0 is never used.
struct TDataSet {
    std::int32_t DataCount = 0;
    TDatArray Data = TDatArray(21);
};

// Where the passes write their texts: column 1..8, row = record index.
class TGridCells {
public:
    virtual ~TGridCells() = default;
    virtual void SetCell(int column, int row, std::string_view text) = 0;
    // False for a grid that drops every text (a conversion straight to a
    // file): the passes then skip making the texts.
    virtual bool WantsTexts() const { return true; }
};

// Discards every record and makes Data hold n + 1 zeroed records (none for a
// negative n). DataCount is left to the caller.
void ResizeData(TDataSet& set, std::int32_t n);

// Columns 1 to 3: Strike, Dip, Rake.
void ShowInputAngles(const TDataSet& set, TGridCells& grid);
// Faz and Fpl; columns 4 and 5.
void ComputeFaultPlanes(TDataSet& set, TGridCells& grid);
// Saz, Spl and Sense; columns 6 to 8.
void ComputeSlipLines(TDataSet& set, TGridCells& grid);

// The same passes over records first..last only (a part of the data set that
// a second thread takes). The whole-set passes are these over 1..DataCount.
void ShowInputAngles(const TDataSet& set, TGridCells& grid, std::int32_t first, std::int32_t last);
void ComputeFaultPlanes(TDataSet& set, TGridCells& grid, std::int32_t first, std::int32_t last);
void ComputeSlipLines(TDataSet& set, TGridCells& grid, std::int32_t first, std::int32_t last);

// The derivations for one record, used by the passes.
void ComputeFaultPlane(TDat& d);
void ComputeSlipLine(TDat& d);
// The sense letter of a rake.
char SenseOfRake(float rake);

}  // namespace pelvaro
