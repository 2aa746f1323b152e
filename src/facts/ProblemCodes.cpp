/*
 * Keeps a constant table from problem code to default severity and meaning, and reduces a list of
 * problems to one health value with two wordings for it. A lookup goes from a code's text to its
 * row. Health takes another path: it reads the severity each problem carries and never consults
 * the table, so a check that chose another severity than the default is counted by its own choice.
 * Nothing here changes after compilation, so the functions need no lock and no order of calls, and
 * what they return stays valid for the whole run.
 */
#include "facts/ProblemCodes.h"

#include <algorithm>

namespace sondeur {

namespace {

using enum Severity;

// Error: the file is damaged (audio lost or unreadable). Warning: a player or
// a tagger may misbehave. Info: a quirk that harms nothing, or advice.
constexpr ProblemCode kCodes[] = {
    {"facts_entries_limit", Warning, "the file lists more than 262,144 entries (frames, sub-frames, lines, items, values): the facts stop listing them there, whatever the report"},
    {"analysis_failed", Info, "the panes' analysis stopped on a failure there (the message is the error report's); the facts read the rest; an error when nothing of the file could be read"},
    {"format_not_extension", Warning, "the bytes are those of another format than the extension's (ASF in a .mp3, MPEG in a .wma): the facts follow the bytes"},
    {"riff_wrapper", Warning, "an MPEG stream wrapped in a RIFF/WAVE file"},
    {"id3v2_tag_past_end", Warning, "the ID3v2 tag declares more bytes than the file has"},
    {"id3v2_size_into_audio", Warning, "the ID3v2 tag's size runs into the first audio frame"},
    {"id3v2_size_not_synchsafe", Warning, "a v2.4 size written as a plain number, not synchsafe"},
    {"id3v2_frame_past_tag", Warning, "a frame runs past the end of its tag"},
    {"id3v2_several_tags", Warning, "a second ID3v2 tag follows the first"},
    {"id3v2_not_first", Warning, "an ID3v2 tag that does not start the file, after other bytes"},
    {"id3v2_after_audio", Warning, "an ID3v2 tag after the audio, where readers of the start do not look (one without a footer: `--stream`)"},
    {"id3v2_bad_frame_id", Warning, "a frame identifier that is not four capital letters or digits"},
    {"id3v2_frame_flags_reserved", Info, "frame flag bits that the version defines as 0 are set"},
    {"id3v2_frame_not_inflated", Warning, "a compressed frame that does not inflate within its stated size (or 64 times its stored size, 16 MiB at most): kept as stored"},
    {"id3v2_data_length_mismatch", Warning, "a v2.4 data length indicator that differs from the frame's content"},
    {"id3v2_text_undecodable", Warning, "a text frame whose bytes are not text of its encoding"},
    {"id3v2_utf8_in_v23", Warning, "UTF-8 (encoding 3) in a v2.3 tag, which defines encodings 0 and 1 only"},
    {"id3v2_deprecated_frame", Info, "a frame that v2.4 replaced (TYER, TDAT, TIME, TRDA, TORY, TSIZ, EQUA, RVAD, IPLS) in a v2.4 tag"},
    {"id3v2_frame_repeated", Warning, "several frames of an identifier that may appear once (or once per description)"},
    {"id3v2_empty_genre", Info, "an empty genre frame"},
    {"id3v2_padding_large", Info, "more than 64 KiB of padding"},
    {"id3v2_latin1_non_ascii", Info, "a frame declared ISO-8859-1 holds bytes over 127, which other programs may read in their own code page"},
    {"id3v2_utf8_as_latin1", Warning, "a frame declared ISO-8859-1 holds UTF-8 bytes (multi-byte sequences, all valid)"},
    {"id3v1_id3v2_differ", Info, "the ID3v1 title, artist or album is not the start of the ID3v2 one in any reading of the two: one of the tags is stale"},
    {"text_codepage_guessed", Info, "`--codepage auto`: the code page of the old text was guessed (the message gives it and its confidence)"},
    {"id3v2_subframe_past_end", Warning, "a sub-frame of a CHAP or CTOC runs past its frame"},
    {"id3v2_chap_short", Warning, "a CHAP frame too short for its four times"},
    {"id3v2_ctoc_short", Warning, "a CTOC frame too short for its flags and entry count (its element id alone)"},
    {"id3v2_subframes_too_deep", Info, "a CHAP or CTOC nested in sub-frames deeper than the facts decode (two levels): listed by id and size only"},
    {"id3v2_chap_backwards", Warning, "a chapter ends before it starts"},
    {"id3v2_chap_past_end", Warning, "a chapter ends after the stream (the estimate, or the frames counted with `--stream`)"},
    {"id3v2_ctoc_cycle", Warning, "a table of contents lists itself or a table that lists it"},
    {"id3v2_ctoc_missing_child", Warning, "a table of contents names an element that no CHAP or CTOC carries"},
    {"id3v2_chap_unlisted", Info, "chapters that the table of contents does not list: they follow those it lists, by start"},
    {"id3v1_several", Info, "an ID3v1 tag before the last one; readers take the last"},
    {"id3v1_not_last", Warning, "an ID3v1 tag followed by another tag (APE, Lyrics3) where readers do not look for it"},
    {"ape_footer_flag", Warning, "the APE footer carries the header's flag"},
    {"ape_no_footer", Warning, "no APE footer where the items end"},
    {"ape_header_footer_mismatch", Warning, "the APE header and footer differ in version, size or count of items"},
    {"ape_item_past_tag", Warning, "an APE item runs past its tag or past the file; the items stop there"},
    {"mpeg_no_header", Error, "no MPEG frame header of the extension's layer"},
    {"mpeg_reserved_header", Warning, "the header shown holds a reserved value"},
    {"mpeg_first_frame_unread", Error, "the first frame cannot be read whole"},
    {"lyrics3_field_past_end", Warning, "a Lyrics3 field runs past its tag"},
    {"lyrics3_unread", Warning, "a Lyrics3 tag that cannot be read"},
    {"lame_tag_crc", Warning, "the CRC of LAME's tag does not check"},
    {"picture_unknown_type", Info, "a picture of a type that is not JPEG, PNG or BMP"},
    {"picture_type_mismatch", Warning, "a picture whose bytes are not those of its type"},
    {"picture_undecodable", Warning, "a picture that its decoder refuses"},
    {"picture_over_limit", Info, "a picture over the size limit, not shown"},
    {"picture_type_repeated", Warning, "two pictures of the front cover, the file icon or the other icon type, which may appear once"},
    {"picture_no_front_cover", Info, "several pictures, none of them a front cover"},
    {"no_stream", Error, "`--stream`: no audio stream found"},
    {"stream_junk_before", Warning, "`--stream`: bytes between the ID3v2 tag and the stream"},
    {"stream_shown_header_apart", Warning, "the header that the pane shows is not one of the stream's (without `--stream`: no frame of its stream follows it)"},
    {"vbr_frames_mismatch", Warning, "`--stream`: the Xing, Info or VBRI header's count of frames against the frames"},
    {"vbr_bytes_mismatch", Warning, "`--stream`: the Xing, Info or VBRI header's count of bytes against the stream"},
    {"layer_extension_mismatch", Warning, "a stream of another layer than the extension's: the walk's, or two frames where the audio starts"},
    {"stream_mismatched_frames", Warning, "`--stream`: frames of another version, layer, rate or number of channels (stereo and joint stereo may alternate)"},
    {"stream_junk_inside", Warning, "`--stream`: bytes between frames"},
    {"stream_truncated_last_frame", Warning, "`--stream`: the last frame is cut (at its header)"},
    {"stream_junk_after", Warning, "`--stream`: bytes after the last frame that are no tag"},
    {"stream_free_format", Info, "`--stream`: a free-format stream (no bit rate in the headers)"},
    {"mpeg_frame_crc", Error, "`--stream`: a frame whose CRC-16 does not check"},
    {"stream_protection_switch", Warning, "`--stream`: frames with a CRC and frames without one in one stream"},
    {"mpeg_reserved_emphasis", Warning, "`--stream`: a frame with the reserved emphasis value"},
    {"vbr_header_missing", Warning, "`--stream`: a stream of several bit rates without a Xing or VBRI header"},
    {"vbr_header_repeated", Warning, "`--stream`: a second Xing, VBRI or LAME header in the stream"},
    {"vbri_with_xing", Warning, "`--stream`: a VBRI header beside a Xing or Info header"},
    {"vbr_header_apart", Warning, "`--stream`: a Xing or VBRI frame that is not the stream's first frame"},
    {"lame_music_crc", Warning, "`--stream`: the LAME tag's CRC of the music does not check"},
    {"asf_packets_mismatch", Warning, "`--stream`: the Data object's count of packets against the header's"},
    {"asf_packets_missing", Warning, "`--stream`: fewer whole packets in the file than the header announces"},
    {"decode_error", Warning, "`--decode`: a frame (MPEG) or packet (ASF) that the decoder refuses, at its offset, with the decoder's own reason and the audio lost; an error when the file loses a second or more, or a tenth of its audio (after 50, one more problem counts the rest)"},
    {"decode_failed", Error, "`--decode`: the decoder cannot start or finds no audio"},
    {"decode_samples_mismatch", Warning, "`--decode`: the samples decoded against the frames counted, or against the Xing/Info header's frames"},
    {"transcode_suspected", Info, "`--decode`: the sound stops under the band that the stream claims (docs/bandwidth.md): a warning for a \"probable\" transcode, an info for a \"possible\" one; the message gives the numbers"},
    {"asf_not_asf", Error, "the file does not begin with the ASF Header Object's GUID"},
    {"asf_bad_header_size", Error, "the header's size cannot be read or is 4 GB or more: the walk stops there"},
    {"asf_bad_object_size", Error, "an object's size cannot be read or is 4 GB or more: the walk stops there"},
    {"asf_object_zero_size", Error, "an object of size 0: the walk stops there"},
    {"asf_object_bad_size", Error, "an object of 2 GB or more: the walk stops there"},
    {"asf_object_too_small", Warning, "an object smaller than its 24-byte header"},
    {"asf_object_past_parent", Warning, "an object past the end of the header or of the Header Extension's data, or that data past its object"},
    {"asf_object_past_file", Warning, "an object (or the header) past the end of the file"},
    {"asf_object_repeated", Warning, "a second File Properties, Content Description, Codec List... object"},
    {"asf_header_count_mismatch", Info, "the header's count of objects against those it holds"},
    {"asf_read_failed", Error, "the walk ended on a read past the file's end or a number that does not fit"},
    {"asf_file_size_mismatch", Warning, "the File Properties object's file size against the file's: an info when the file is the larger (a tagger grew it)"},
    {"asf_preroll_exceeds_play", Warning, "a preroll longer than the play duration: no duration"},
    {"asf_bad_date", Warning, "a creation date past 9999"},
    {"asf_attribute_unknown_type", Warning, "an attribute of a type number the object does not define (one problem per object, the others counted in it)"},
    {"asf_attribute_size_mismatch", Warning, "a BOOL, DWORD, QWORD, WORD or GUID whose size is not its type's"},
    {"asf_odd_string_length", Warning, "a UTF-16 string of an odd number of bytes"},
    {"asf_value_past_object", Warning, "a string or value that runs past the end of its object"},
    {"asf_stream_truncated", Warning, "a Stream Properties object too short for its fields"},
    {"asf_bad_stream_number", Warning, "a stream numbered 0, or an extended stream numbered past 127"},
    {"asf_bad_audio_format", Warning, "an audio stream of no channel or a rate of 0"},
    {"asf_list_truncated", Info, "a list over 10,000 items, cut there"},
};

}  // namespace

// The span looks straight at the constant array: nothing is copied, and a caller may keep it as
// long as it likes. Its length comes from the initialiser, so a row added to the table appears
// here with no count to update. Rows come in the order they are written, which is by subject and
// not alphabetical; a caller that needs them sorted must sort its own copy.
std::span<const ProblemCode> ProblemCodes() { return kCodes; }

// The match is exact and case-sensitive: "asf_not_asf" gives its row, whose severity is Error,
// while "ASF_NOT_ASF" gives nullptr. A caller must test for null before reading the row. The
// pointer leads into the constant table, so it is not to be freed. The severity found there is the
// default alone, which may differ from that of a given problem with the same code.
const ProblemCode* FindProblemCode(std::string_view code) {
    // The scan is linear because the table is not sorted: "facts_entries_limit" stands before
    // "analysis_failed", so a binary search would miss rows. The first match wins; if a code were
    // entered twice, the second row could never be reached from here, though the span would still
    // list it. An unknown code costs a comparison with each row.
    const auto it = std::find_if(std::begin(kCodes), std::end(kCodes), [&](const ProblemCode& c) { return c.code == code; });
    // The end position is one past the last row and must not be dereferenced, hence the test
    // before the address is taken. What is returned is the address of the row itself, so two
    // lookups of the same code give equal pointers.
    return it == std::end(kCodes) ? nullptr : &*it;
}

// Only the worst severity matters, not how many problems there are nor their order. With Info,
// Error, Warning, the value goes from Ok to Info, then to Error, and stays there; ten Info
// problems alone still give Info.
Health HealthOf(const std::vector<Problem>& problems) {
    // Ok is the lowest value, and the result for an empty list. No severity maps to it below, so a
    // single problem, even an Info, is enough to take a file out of Ok.
    Health worst = Health::Ok;
    for (const Problem& p : problems) {
        // Mapped by name and not by a cast, since Health has an Ok that no severity here
        // corresponds to, and the numeric values of the two enums need not line up. Whatever is
        // neither Error nor Warning falls to Info: a severity added later would be counted as Info
        // until it gets a branch of its own.
        const Health h = p.severity == Severity::Error     ? Health::Error
                         : p.severity == Severity::Warning ? Health::Warning
                                                           : Health::Info;
        // The comparison is of the enumerators' numeric values, so it relies on Health being
        // declared from best to worst: Ok 0, Info 1, Warning 2, Error 3. Moving one in the
        // declaration would change which problem wins, with no error from the compiler.
        worst = std::max(worst, h);
    }
    return worst;
}

// The array is local, but the view is returned by value and the characters behind it are those of
// a string literal, so the result outlives the call.
std::string_view HealthName(Health h) {
    // A word's place is its enumerator's value: Health::Warning is 2 and finds "warning". A value
    // inserted into Health needs a word inserted at the same place here and in the array of
    // verdicts below.
    constexpr std::string_view kNames[] = {"ok", "info", "warning", "error"};
    // A scoped enum does not convert to an index by itself, hence the cast. The index is not
    // checked: h must be one of the four declared enumerators, as every result of HealthOf is.
    return kNames[static_cast<size_t>(h)];
}

// The wording for people, in French, where HealthName gives the English identifier. Code that
// compares or stores a state is better served by the enum or by HealthName, since these words can
// be reworded without touching any logic.
std::string_view HealthVerdict(Health h) {
    // Same order as the names above: a file whose worst problem is a Warning gets index 2, so "à
    // vérifier" here and "warning" there. The two arrays are not tied together by the compiler, so
    // they must be edited as a pair.
    constexpr std::string_view kVerdicts[] = {"sain", "remarques", "à vérifier", "abîmé"};
    return kVerdicts[static_cast<size_t>(h)];
}

}  // namespace sondeur
