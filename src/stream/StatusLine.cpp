// The stream walk in one French line: the exact duration, the frames, the
// bit rate, then every fault found, or "flux sain" when there is none.
#include <string>

#include "io/ReadField.h"
#include "mp3/MpegFacts.h"
#include "stream/StreamWalk.h"

namespace sondeur {

// The words bring their own leading space, and the singular is taken for exactly 1. Kept out of
// the unnamed namespace because the messages of StreamFacts.cpp are built with it too.
std::string Counted(int64_t n, const char* one, const char* many) {
    return GroupedDigits(IntToStr(n)) + (n == 1 ? one : many);
}

namespace {

// "l'en-tête Xing annonce 16 trames, 70 comptées"
std::string Announced(const std::string& key, int64_t announced, int64_t counted, const char* one, const char* many,
                      const char* countedOne, const char* countedMany) {
    // Noun and participle each agree with their own number, hence two pairs of words: "16 trames"
    // announced can stand beside "1 comptée".
    return "l'en-tête " + key + " annonce " + Counted(announced, one, many) + ", " +
           Counted(counted, countedOne, countedMany);
}

// A count left unset is not compared. The ASF reader sets wholeInFile only when there is a Data
// object and its packets have one fixed size.
void AddAsfFindings(std::string& line, const AsfPackets& p) {
    if (p.data && *p.data != p.header)
        line += " · l'objet Data annonce " + Counted(*p.data, " paquet", " paquets") + ", l'en-tête " +
                GroupedDigits(IntToStr(p.header));
    if (p.wholeInFile && *p.wholeInFile != p.header)
        line += " · " + Counted(*p.wholeInFile, " paquet entier", " paquets entiers") + " dans le fichier, " +
                Counted(p.header, " annoncé", " annoncés");
}

}  // namespace

std::string FormatMilliseconds(int64_t ms) {
    // Integer divisions, so nothing is rounded up: 3723045 ms gives 1 h, 62 % 60 = 2 min, 3723 %
    // 60 = 3 s and 45 ms, shown as "1 h 2 min 3,045 s".
    const int64_t h = ms / 3600000, m = ms / 60000 % 60, s = ms / 1000 % 60, frac = ms % 1000;
    std::string out;
    if (h > 0) out += IntToStr(h) + " h ";
    // Zero minutes are kept once there are hours: 3600000 ms reads "1 h 0 min 0,000 s".
    if (h > 0 || m > 0) out += IntToStr(m) + " min ";
    std::string f = IntToStr(frac);
    // Pads to three digits, 45 to "045". The duration must not be negative: with a minus sign f
    // could be longer than 3, and the unsigned count of zeros would wrap.
    out += IntToStr(s) + "," + std::string(3 - f.size(), '0') + f + " s";
    return out;
}

std::string StreamStatusLine(const std::optional<StreamSummary>& summary) {
    if (!summary) return "Durée exacte : aucun flux audio trouvé";
    const StreamSummary& s = *summary;
    std::string line = "Durée exacte : " + FormatMilliseconds(s.durationMs);
    if (s.gaplessDurationMs)
        line += " (sans délai ni remplissage de l'encodeur : " + FormatMilliseconds(*s.gaplessDurationMs) + ")";
    // Without counted frames, as for ASF, the line ends here: it gets neither a bit rate nor "flux
    // sain".
    if (!s.frameCounted) {
        if (s.asfPackets) AddAsfFindings(line, *s.asfPackets);
        return line;
    }
    line += " · " + Counted(s.frames, " trame", " trames");
    if (s.bitrateMode == BitrateMode::Cbr)
        line += " · CBR " + IntToStr(s.minKbps) + " kbit/s";
    else
        line += " · VBR " + IntToStr(s.minKbps) + "–" + IntToStr(s.maxKbps) + " kbit/s (moy. " +
                IntToStr(s.avgKbps) + ")";

    // The length before the findings. If the line has not grown by the last test, it says "flux
    // sain", so a new finding has to be appended between the two.
    const size_t plain = line.size();
    // The start as an offset: the junk's size before it is in the report's figures.
    const bool shownApart = s.shownHeaderOffset && !s.shownHeaderInStream;
    if (s.junkBeforeBytes > 0 || shownApart) {
        line += " · le flux commence à " + HexOffset(s.streamOffset);
        if (shownApart) line += " (l'en-tête affiché à " + HexOffset(*s.shownHeaderOffset) + " n'en fait pas partie)";
    }
    if (s.vbrFrame) {
        const VbrFrameCounts& v = *s.vbrFrame;
        // FramesAgree decides for the frames, while the byte count below has to match exactly.
        if (v.frames && !FramesAgree(*v.frames, s.frames))
            line += " · " + Announced(v.key, *v.frames, s.frames, " trame", " trames", " comptée", " comptées");
        if (v.bytes && *v.bytes != s.streamBytes)
            line += " · " + Announced(v.key, *v.bytes, s.streamBytes, " octet", " octets", " compté", " comptés");
    }
    if (s.extensionLayer != 0 && s.layer != s.extensionLayer && s.layer >= 1 && s.layer <= 3)
        line += " · " + OtherLayerText(s.layer, s.extension);
    if (s.mismatchedFrames > 0)
        line += " · " + Counted(s.mismatchedFrames, " trame discordante", " trames discordantes");
    if (s.junkBytes > 0)
        line += " · " + Counted(s.junkBytes, " octet parasite", " octets parasites") + " à " +
                HexOffset(s.firstJunkOffset.value_or(0));
    if (s.trailingJunkBytes.value_or(0) > 0)
        line += " · " + Counted(*s.trailingJunkBytes, " octet parasite", " octets parasites") +
                " après la dernière trame à " + HexOffset(s.trailingJunkOffset.value_or(0));
    if (s.truncatedLastFrame) line += " · dernière trame tronquée";
    if (line.size() == plain) line += " · flux sain";
    return line;
}

}  // namespace sondeur
