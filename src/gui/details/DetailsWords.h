// The French words of the details tree: the names of the structures, of the
// members that recur across them, of the natures of frames and items, and of
// a few members' values. Any key without a word keeps its own.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace sondeur::gui {

std::string MemberLabel(std::string_view key);                       // "size" → "Taille"
std::string_view StructureWord(std::string_view key);               // "stream" → "Flux", or ""
std::string_view KindWord(std::string_view kind);                   // the nature of a frame or item, or ""
std::string_view ValueWord(std::string_view key, std::string_view value);  // "stereo" → "stéréo", or ""
std::string_view PictureTypeWord(int32_t type);                     // the ID3v2 picture type, or ""

}  // namespace sondeur::gui
