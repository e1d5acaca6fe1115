// The event's fields that the agencies' layouts carry (id, time, lat, lon,
// depth, mag, its type, the tensor's %DC) as the last columns of a CSV row
// and the last members of a JSON line.
#pragma once

#include <string>

#include "record_writer.h"

namespace pelvaro::convert {

// ",id,time,lat,lon,depth,mag,mag_type,dc_percent"
inline constexpr const char* kCsvEventHeader = ",id,time,lat,lon,depth,mag,mag_type,dc_percent";

// The fields of a record, each after a comma (a CSV field quoted where it
// holds a comma, a quote or a line end; a JSON member a number where its text
// is one, else a string).
void FormCsvEventFields(const TRecordView& record, std::string& out);
void FormJsonEventFields(const TRecordView& record, std::string& out);

}  // namespace pelvaro::convert
