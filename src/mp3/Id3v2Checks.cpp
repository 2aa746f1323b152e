/*
 * Checks a tag in two stages: Frame is called for each frame as it is read, then Finish once,
 * where the frames stop. Frame judges a frame by itself and against the keys of those before it,
 * and puts its picture type by; Finish looks at the bytes after the last frame and compares the
 * pictures. Findings go through Note, which adds a problem for the first of a code and counts the
 * rest, and Finish writes those counts into the messages at its end. The file is shared with the
 * reader, so each method that seeks puts the position back.
 */
#include "mp3/Id3v2Checks.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <span>

#include "io/ReadField.h"
#include "io/Text.h"

namespace sondeur {

namespace {

// Flag bits that the version defines as 0.
constexpr int32_t kReservedFlags3 = 0x1F1F;
constexpr int32_t kReservedFlags4 = 0x8FB0;
constexpr int32_t kGrouped4 = 0x0040, kCompressed4 = 0x0008, kEncrypted4 = 0x0004, kLengthIndicator4 = 0x0001;
constexpr int64_t kLargePadding = 64 * 1024;

// Frames of v2.3 that v2.4 replaced.
constexpr std::array<std::string_view, 9> kDeprecatedIn4 = {"TYER", "TDAT", "TIME", "TRDA", "TORY",
                                                             "TSIZ", "EQUA", "RVAD", "IPLS"};
// Frames that a tag holds once at most, beside the text frames.
constexpr std::array<std::string_view, 10> kOnce = {"PCNT", "MCDI", "ETCO", "MLLT", "SYTC",
                                                    "RVRB", "POSS", "SEEK", "ASPI", "OWNE"};

bool IdByte(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool Contains(std::span<const std::string_view> list, std::string_view id) {
    return std::any_of(list.begin(), list.end(), [&](std::string_view e) { return SameId(e, id); });
}

// The key under which a frame may appear once, or nothing when it may repeat.
std::string OnceKey(std::string_view id, const DeclaredText* text, int32_t version) {
    const bool v2 = version == 2;
    const std::string_view userText = v2 ? "TXX" : "TXXX", userUrl = v2 ? "WXX" : "WXXX";
    const std::string_view comment = v2 ? "COM" : "COMM", lyrics = v2 ? "ULT" : "USLT";
    // Two TXXX frames clash only when their descriptions are equal; the NUL keeps id and
    // description apart in the key. Without decoded text there is no key, and the frame is not
    // checked.
    if (SameId(id, userText) || SameId(id, userUrl)) return text ? std::string(id) + '\0' + text->description : std::string();
    if (SameId(id, comment) || SameId(id, lyrics))
        return text ? std::string(id) + '\0' + text->language + '\0' + text->description : std::string();
    // Must follow the tests above: TXXX and TXX start with T too, and would otherwise be held to
    // one a tag.
    if (id.starts_with('T')) return std::string(id);
    // WCOM and WOAR, and their version 2.2 forms, may repeat; other links may not.
    if (id.starts_with('W')) return SameId(id, v2 ? "WCM" : "WCOM") || SameId(id, v2 ? "WAR" : "WOAR") ? std::string() : std::string(id);
    return Contains(kOnce, id) ? std::string(id) : std::string();
}

// Why the text of a frame of text does not decode, or nothing.
std::string Undecodable(std::string_view id, std::string_view content, int32_t version) {
    if (content.empty() || !HoldsDeclaredText(id, version)) return {};
    const auto enc = static_cast<uint8_t>(content[0]);
    if (enc > 3) return "octet de codage " + IntToStr(enc) + " inconnu";
    // Frames of text alone: their strings follow the encoding byte.
    const bool plain = id.starts_with('T') && !SameId(id, "TXXX") && !SameId(id, "TXX");
    const std::string_view body = content.substr(1);
    if (enc == 3 && !IsUtf8(body)) return "texte UTF-8 mal formé";
    // The tests below need a body that is text from its first byte. A comment's three bytes of
    // language would make an even run of UTF-16 look odd, and stand where the byte order mark is
    // sought.
    if (!plain || body.empty()) return {};
    if ((enc == 1 || enc == 2) && body.size() % 2 != 0) return "texte UTF-16 d'un nombre impair d'octets";
    if (enc == 1) {
        const auto b0 = static_cast<uint8_t>(body[0]), b1 = static_cast<uint8_t>(body[1]);
        // Two zero bytes are the terminator of an empty string, which needs no mark.
        if (!((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) && !(b0 == 0 && b1 == 0))
            return "texte UTF-16 sans marque d'ordre des octets";
    }
    return {};
}

}  // namespace

Id3v2Checks::Id3v2Checks(FileFacts& facts, TInputFile& file, int32_t version, int64_t tagEnd)
    : facts_(facts), file_(file), version_(version), tagEnd_(tagEnd) {}

// The code is kept as a view, so callers pass literals. A code seen three times gives one problem
// and `more` = 2.
void Id3v2Checks::Note(std::string_view code, int64_t offset, std::string message) {
    for (Noted& n : noted_)
        if (n.code == code) {
            ++n.more;
            return;
        }
    // The index is taken before the problem is added: it is the place the problem gets when it is
    // appended.
    noted_.push_back({code, facts_.problems.size(), 0});
    facts_.AddProblem(std::string(code), offset, std::move(message));
}

void Id3v2Checks::Frame(const Id3v2FrameSeen& f) {
    // Said only in a problem's message: most frames have none.
    const auto at = [&] { return " à " + HexOffset(f.offset); };
    if (!std::all_of(f.id.begin(), f.id.end(), IdByte))
        Note("id3v2_bad_frame_id", f.offset, "identifiant de trame « " + KeptText(f.id) + " » invalide" + at());
    if (version_ >= 3) {
        const int32_t reserved = f.rawFlags & (version_ == 3 ? kReservedFlags3 : kReservedFlags4);
        if (reserved)
            Note("id3v2_frame_flags_reserved", f.offset,
                 "la trame " + KeptText(f.id) + at() + " a des bits de drapeau réservés à 1 (" + IntToHex(reserved, 4) + ")");
    }
    // When a frame is compressed or encrypted, the stated length is not that of the bytes at hand,
    // so the two are compared only for plain content.
    if (version_ == 4 && (f.rawFlags & kLengthIndicator4) && f.laidOut && !f.content.empty() &&
        !(f.rawFlags & (kCompressed4 | kEncrypted4))) {
        const int64_t back = file_.Position();
        // The content no longer has its lead bytes, so the length is read again from the file:
        // after the ten bytes of header, and the group byte if there is one.
        file_.Seek(f.offset + 10 + ((f.rawFlags & kGrouped4) ? 1 : 0));
        uint8_t b[4];
        file_.Read(b, 4);
        file_.Seek(back);
        // Seven bits a byte: 00 00 02 01 gives 2 * 128 + 1 = 257.
        const int64_t stated = (int64_t{b[0] & 0x7F} << 21) | (int64_t{b[1] & 0x7F} << 14) | (int64_t{b[2] & 0x7F} << 7) |
                               (b[3] & 0x7F);
        if (stated != static_cast<int64_t>(f.content.size()))
            Note("id3v2_data_length_mismatch", f.offset,
                 "la trame " + KeptText(f.id) + at() + " annonce " + IntToStr(stated) + " octets de données, elle en a " +
                     IntToStr(static_cast<int64_t>(f.content.size())));
    }
    // Compressed or encrypted content is not the text it stands for.
    const bool stored = (version_ == 3 && (f.rawFlags & 0x00C0)) || (version_ == 4 && (f.rawFlags & 0x000C));
    // Emptied, it passes the encoding tests below without a word, as they skip empty content.
    const std::string_view content = stored ? std::string_view() : f.content;
    if (const std::string why = Undecodable(f.id, content, version_); !why.empty())
        Note("id3v2_text_undecodable", f.offset, "la trame " + KeptText(f.id) + at() + " ne se décode pas : " + why);
    if (version_ == 3 && !content.empty() && content[0] == 3 && HoldsDeclaredText(f.id, version_))
        Note("id3v2_utf8_in_v23", f.offset, "la trame " + std::string(f.id) + at() + " est en UTF-8, que la version 2.3 ne connaît pas");
    if (version_ == 4 && Contains(kDeprecatedIn4, f.id))
        Note("id3v2_deprecated_frame", f.offset, "la trame " + std::string(f.id) + at() + " n'est plus de la version 2.4");
    // FirstOfKey also records the key, so it is asked once a frame, and not at all for frames that
    // may repeat.
    if (const std::string key = OnceKey(f.id, f.text, version_); !key.empty() && !FirstOfKey(key))
        Note("id3v2_frame_repeated", f.offset, "la trame " + KeptText(f.id) + at() + " répète une trame qui ne peut paraître qu'une fois");
    // A genre with no values at all counts as empty too, since all_of holds for an empty list.
    if ((SameId(f.id, "TCON") || SameId(f.id, "TCO")) && f.text &&
        std::all_of(f.text->values.begin(), f.text->values.end(), [](const std::string& v) { return v.empty(); }))
        Note("id3v2_empty_genre", f.offset, "trame de genre vide" + at());
    if (SameId(f.id, version_ == 2 ? "PIC" : "APIC")) CheckPicture(f);
}

bool Id3v2Checks::FirstOfKey(std::string key) {
    constexpr size_t kFew = 32;
    // once_ stays empty until the list has overflowed, which is how the two stores are told apart.
    if (once_.empty()) {
        if (std::find(onceFew_.begin(), onceFew_.end(), key) != onceFew_.end()) return false;
        if (onceFew_.size() < kFew) {
            if (onceFew_.empty()) onceFew_.reserve(8);
            onceFew_.push_back(std::move(key));
            return true;
        }
        // The 33rd distinct key moves the 32 before it into the set, then goes in by the last
        // line; the list is not used again.
        once_.insert(std::make_move_iterator(onceFew_.begin()), std::make_move_iterator(onceFew_.end()));
        onceFew_.clear();
    }
    return once_.insert(std::move(key)).second;
}

// Reads the type from the file as stored, so frames whose stored bytes differ from their content
// are passed over.
void Id3v2Checks::CheckPicture(const Id3v2FrameSeen& f) {
    if (f.unsynchronised || (version_ == 4 && (f.rawFlags & (kCompressed4 | kEncrypted4)))) return;
    const int64_t header = version_ == 2 ? 6 : 10;
    // With a group byte and a length indicator, lead is 5 and the picture's own bytes start 15
    // past the frame's offset.
    const int64_t lead = version_ == 4 ? ((f.rawFlags & kGrouped4) ? 1 : 0) + ((f.rawFlags & kLengthIndicator4) ? 4 : 0) : 0;
    const int64_t start = f.offset + header + lead;
    // May come out negative near the end of the file; the test below returns before it is turned
    // into a size.
    const int64_t room = std::min<int64_t>({f.size - lead, 72, file_.Size() - start});
    if (room < 5) return;
    const int64_t back = file_.Position();
    std::string head(static_cast<size_t>(room), '\0');
    file_.Seek(start);
    file_.Read(reinterpret_cast<uint8_t*>(head.data()), static_cast<int32_t>(room));
    file_.Seek(back);
    // Version 2.2: one byte of encoding and three of image format come before the type, hence the
    // minimum of five bytes.
    size_t typeAt = 4;
    if (version_ != 2) {
        // The search starts past the encoding byte, which may itself be 0. For "image/png" the
        // zero is at 10 and the type at 11; a MIME type that does not end within the bytes read
        // leaves the picture out.
        const size_t zero = head.find('\0', 1);
        if (zero == std::string::npos || zero + 1 >= head.size()) return;
        typeAt = zero + 1;
    }
    pictures_.push_back({static_cast<uint8_t>(head[typeAt]), f.offset});
}

void Id3v2Checks::Finish(int64_t at, std::string_view stopId) {
    // An empty stopId counts as padding.
    const bool padding = std::all_of(stopId.begin(), stopId.end(), [](char c) { return c == 0; });
    // A frame sync: the audio, inside what the tag's size claims (said by the tag's placement).
    bool sync = false;
    if (!padding && at + 2 <= file_.Size()) {
        const int64_t back = file_.Position();
        uint8_t b[2];
        file_.Seek(at);
        file_.Read(b, 2);
        file_.Seek(back);
        // Eleven bits set: FF FB passes, FF D8 does not, as D8 & E0 is C0.
        sync = b[0] == 0xFF && (b[1] & 0xE0) == 0xE0;
    }
    if (at < tagEnd_ && !padding && !sync)
        Note("id3v2_bad_frame_id", at,
             "les octets à " + HexOffset(at) + " (« " + KeptText(stopId) + " ») ne sont ni une trame ni du remplissage");
    else if (tagEnd_ <= file_.Size() && tagEnd_ - at > kLargePadding)
        Note("id3v2_padding_large", at,
             GroupedDigits(IntToStr(tagEnd_ - at)) + " octets de remplissage dès " + HexOffset(at) + ", plus de 64 Kio");

    // Types 1 and 2 may appear once; a second front cover leaves players to choose.
    for (size_t i = 0; i < pictures_.size(); ++i) {
        const int32_t type = pictures_[i].type;
        if (type < 1 || type > 3) continue;
        // Only pictures before this one are looked at, so the first of a type is never reported.
        const bool earlier = std::any_of(pictures_.begin(), pictures_.begin() + static_cast<std::ptrdiff_t>(i),
                                         [&](const Picture& p) { return p.type == type; });
        if (earlier)
            Note("picture_type_repeated", pictures_[i].offset,
                 "une seconde image de type " + IntToStr(type) + " à " + HexOffset(pictures_[i].offset));
    }
    if (pictures_.size() >= 2 &&
        std::none_of(pictures_.begin(), pictures_.end(), [](const Picture& p) { return p.type == 3; }))
        Note("picture_no_front_cover", pictures_.front().offset,
             IntToStr(static_cast<int64_t>(pictures_.size())) + " images, dont aucune n'est la couverture (type 3)");

    // Must stay last: the notes above still raise the counts. An index past the end of the list is
    // skipped.
    for (const Noted& n : noted_)
        if (n.more > 0 && n.index < facts_.problems.size())
            facts_.problems[n.index].message += n.more == 1 ? std::string(" (et 1 autre dans ce tag)")
                                                            : " (et " + GroupedDigits(IntToStr(n.more)) + " autres dans ce tag)";
}

}  // namespace sondeur
