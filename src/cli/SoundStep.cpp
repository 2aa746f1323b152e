/*
 * Decodes a file's sound, adds the findings to the facts the form already holds and, if a
 * spectrogram was asked for, draws it into a PNG. InstallSoundStep registers the step, which main
 * does before it starts a run.
 */
#include "cli/SoundStep.h"

#include <cstdio>

#include "audio/DecoderMessages.h"
#include "audio/SoundFacts.h"
#include "audio/Spectrogram.h"
#include "cli/Dump.h"
#include "pictures/PngUnit.h"
#include "stream/StreamWalk.h"

namespace sondeur::cli {

namespace {

bool DecodeSound(const std::string& path, TForm1& form, const Options& opt) {
    const bool picture = !opt.spectrogram.empty();
    const audio::SoundFindings sound = audio::AnalyseSound(path, StreamOriginOf(form), form.Facts, picture);
    audio::AddSoundFacts(form.Facts, sound);
    if (!picture) return true;
    // The facts are already added by now, so a missing or unwritable picture makes the step return
    // false without losing them.
    if (!sound.columns || sound.columns->Columns() == 0) {
        std::fprintf(stderr, "sondeur-dump : aucun son décodé dans %s, pas de spectrogramme\n", path.c_str());
        return false;
    }
    audio::SpectrogramMarks marks;
    // A measured ceiling is marked only when the sound stops short of Nyquist.
    if (sound.bandwidth.measured && !sound.bandwidth.reachesNyquist) marks.ceilingHz = sound.bandwidth.ceilingHz;
    if (sound.claim.lowpassHz) marks.lowpassHz = *sound.claim.lowpassHz;
    const std::string target = SpectrogramTarget(opt, path);
    if (!SavePngFileAtomically(target, audio::RenderSpectrogram(*sound.columns, marks))) {
        std::fprintf(stderr, "sondeur-dump : impossible d'écrire le spectrogramme dans %s\n", target.c_str());
        return false;
    }
    return true;
}

}  // namespace

void InstallSoundStep() {
    audio::InstallMessageRoutes();
    SetSoundStep(DecodeSound);
}

}  // namespace sondeur::cli
