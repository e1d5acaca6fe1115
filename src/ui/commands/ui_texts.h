// The program's own texts of the main window and the About window.
#pragma once

namespace pelvaro::ui {

inline constexpr const char* kMainCaption = "Pelvaro";
// Two blanks before the bracket, one after.
inline constexpr const char* kCaptionPrefix = "Pelvaro  [ ";
inline constexpr const char* kCaptionSuffix = " ]";
inline constexpr const char* kStatusPrefix = "Number of Data = ";
inline constexpr const char* kInvalidDataFormat = "Invalid Data Format";

inline constexpr const char* kColumnHeaders[8] = {"Strike", "Dip", "Rake", "Faz", "Fpl", "Saz", "Spl", "Sense"};
inline constexpr int kColumnCount = 9;
// Rows of a fresh window besides the header row.
inline constexpr int kInitialDataRows = 21;

inline constexpr const char* kOpenDialogTitle = "Open data file in NIED format";
// Listed with a comma after the first asterisk, matching *.txt and *.prn.
inline constexpr const char* kOpenFilterName = "Text File (*,txt; *.prn)";
inline constexpr const char* kOpenFilterPatterns[2] = {"*.txt", "*.prn"};
inline constexpr const char* kSaveDialogTitle = "Save data in KFL format";
inline constexpr const char* kSaveFilterKfl = "Kfl file (*.kfl)";
inline constexpr const char* kSaveFilterKmv = "Kmv file (*.kmv)";
inline constexpr const char* kSaveDefaultSuffix = "kfl";

inline constexpr const char* kAboutCaption = "Tollivar";
inline constexpr const char* kAboutProgramName = "Pelvaro";
inline constexpr const char* kAboutVersion = "Version 1.2";
inline constexpr const char* kAboutDescription = "Data Converter for stress tensor inversion";
inline constexpr const char* kAboutButton = "&Ok";

}  // namespace pelvaro::ui
