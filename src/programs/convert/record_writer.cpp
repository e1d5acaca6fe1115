// The output formats as writers of records.
#include "record_writer.h"

#include <algorithm>

namespace pelvaro::convert {

void TTextBuffer::Grow(std::size_t needed) {
    const std::size_t capacity = std::max({needed, capacity_ + capacity_ / 2, std::size_t{4096}});
    std::unique_ptr<char[]> data(new char[capacity]);
    if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
}

std::unique_ptr<TRecordWriter> MakeRecordWriter(TOutputFormat format, TPlaneChoice planes) {
    switch (format) {
    case TOutputFormat::Kfl: return MakeKflWriter(planes);
    case TOutputFormat::Table: return MakeTableWriter(planes);
    case TOutputFormat::Csv: return MakeCsvWriter(planes);
    case TOutputFormat::Jsonl: return MakeJsonLinesWriter(planes);
    default: return MakeCatalogueFormatWriter(format, planes, formats::TWriterSource{}, false);
    }
    return MakeKflWriter(planes);
}

bool IsCatalogueFormat(TOutputFormat format) {
    switch (format) {
    case TOutputFormat::StressInverse:
    case TOutputFormat::Satsi:
    case TOutputFormat::Slick:
    case TOutputFormat::MecaA:
    case TOutputFormat::MecaC: return true;
    default: return false;
    }
}

std::unique_ptr<TRecordWriter> MakeRecordWriter(TOutputFormat format, TPlaneChoice planes,
                                                const formats::TWriterSource& source, bool carriesFields,
                                                bool eventFields) {
    if (IsCatalogueFormat(format)) return MakeCatalogueFormatWriter(format, planes, source, carriesFields);
    if (eventFields && format == TOutputFormat::Csv) return MakeCsvWriter(planes, true);
    if (eventFields && format == TOutputFormat::Jsonl) return MakeJsonLinesWriter(planes, true);
    return MakeRecordWriter(format, planes);
}

}  // namespace pelvaro::convert
