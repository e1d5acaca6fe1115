// Feeds the records of a converted data set to a writer and the writer's
// text to the output, a run of records at a time: each thread derives the
// mechanisms of its run (when the writer needs them) and forms its text, and
// the runs are written in record order. Memory stays bounded by the runs in
// flight, whatever the number of records.
#pragma once

#include "faultdata/fault_data.h"
#include "platform/file_access.h"
#include "record_place.h"
#include "record_writer.h"

namespace pelvaro::convert {

// Writes the writer's text of records 1..DataCount of set (after the passes)
// into file. The auxiliary planes go through the three passes run by run;
// their messages are shown and their first failure is thrown as the runs
// give them, in record order. With checkFirst (an output that keeps what it
// is given, such as standard output) every run is derived once without
// output before the first byte is written, so a failure writes nothing.
// temporary marks a file whose disk writes may start early. With places
// (the auxiliary planes of set's records) messages and failures name their
// record.
void StreamRecords(TFileHandle& file, const TDataSet& set, TRecordWriter& writer, int threads,
                   bool checkFirst, bool temporary, const TRecordPlaces* places = nullptr);

}  // namespace pelvaro::convert
