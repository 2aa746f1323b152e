/*
 * Picks the decoder by expectedLayer: 0 means ASF, anything else MPEG.
 */
#include "audio/Decoder.h"

namespace sondeur::audio {

std::unique_ptr<Decoder> DecoderFor(const StreamOrigin& origin) {
    if (origin.expectedLayer != 0) return MakeMpegDecoder(origin);
    return MakeAsfDecoder();
}

}  // namespace sondeur::audio
