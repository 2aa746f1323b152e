// "Automatique": the code page of a file's text of no declared encoding,
// guessed from the bytes of all its old-text fields together.
//
// The method: bytes that are valid UTF-8 with multi-byte sequences read as
// UTF-8. Otherwise each candidate page reads the fields, and the reading is
// weighed by a model of its family of languages (scripts/make-codepage-models
// makes them from Debian's message catalogues): the frequency of each
// character over 127, of the letter pairs that hold one (as pointwise mutual
// information), a penalty for a capital after a small letter in a word and a
// heavy one for an undefined byte. Windows-1252 stays unless another reading
// is more likely by at least a margin per byte over 127, so that text the
// default reads as proper Western text is never changed.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/CodePage.h"

namespace sondeur {

struct CodePageGuess {
    const CodePage* page = nullptr;  // nothing: keep the default
    int32_t confidence = 0;          // in percent
};

// Nothing when the texts hold no byte over 127 or when no page is more
// likely than Windows-1252 by the margin.
CodePageGuess GuessCodePage(std::span<const std::string> texts);

// The readings of one value in the candidate pages, the most likely first,
// each once (pages that read it alike give one reading, under the first).
struct Reading {
    const CodePage* page;
    std::string text;
};
std::vector<Reading> LikelyReadings(std::string_view bytes, size_t count);

}  // namespace sondeur
