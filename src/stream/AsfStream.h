// The stream of an ASF file as its header describes it: the play duration
// less the preroll, and the packet counts.
#pragma once
#include <optional>

#include "stream/StreamWalk.h"

namespace sondeur {

// Nothing when the file is no ASF file or has no File Properties object, or
// when the durations make no sense (negative, a preroll longer than the play).
std::optional<StreamSummary> AsfStreamSummary(TInputFile& file);

}  // namespace sondeur
