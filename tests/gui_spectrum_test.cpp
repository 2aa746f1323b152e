// « Spectre »: the sound of the file shown, decoded in the background from
// the menu or its key, its spectrogram with the ceiling read, the cursor's
// read-out, a stop that stops, and the facts of the sound in « Détails ».
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "audio/Spectrum.h"
#include "gui/details/DetailsWindow.h"
#include "gui/spectrum/SpectrumWindow.h"
#include "gui/window/MainWindow.h"
#include "support/WindowTests.h"

using namespace sondeur;
using namespace sondeur::gui;
using namespace sondeur::test;

namespace {

const std::string kTranscode = std::string(SONDEUR_TEST_DATA) + "/sound/noise-128-320.mp3";

class Spectre : public ::testing::Test {
protected:
    void SetUp() override {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    TempSettings settings;
    MainWindow window{&settings.qsettings};
};

TEST_F(Spectre, TheMenuAnalysesTheFileShownInTheBackgroundAndShowsItsSpectrogram) {
    QAction* analyse = window.findChild<QAction*>("AnalyserSon");
    ASSERT_TRUE(analyse);
    EXPECT_EQ(analyse->text(), "Analyser le &son");
    EXPECT_EQ(analyse->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    EXPECT_FALSE(analyse->isEnabled());  // no file yet
    window.OpenFile(kTranscode);
    ASSERT_TRUE(analyse->isEnabled());
    SpectrumWindow& spectre = window.Spectrum();
    QSignalSpy finished(&spectre, &SpectrumWindow::Finished);
    analyse->trigger();
    EXPECT_TRUE(spectre.isVisible());
    EXPECT_EQ(spectre.windowTitle(), "Spectre — noise-128-320.mp3");
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_FALSE(spectre.Running());
    EXPECT_FALSE(spectre.Image().isNull());
    EXPECT_NE(spectre.Verdict().indexOf("Transcodage : probable"), -1) << spectre.Verdict().toStdString();
    EXPECT_NE(spectre.Verdict().indexOf("plafond 16"), -1) << spectre.Verdict().toStdString();
    EXPECT_NE(spectre.Verdict().indexOf("filtre annoncé 20"), -1) << spectre.Verdict().toStdString();
    // « Détails » has the sound's facts now.
    EXPECT_NE(window.Details().Facts().fields.Find("decode"), nullptr);
    ASSERT_TRUE(window.Details().Facts().summary.decoded);
    // The shortcut works from the spectrum window too.
    EXPECT_TRUE(spectre.actions().contains(analyse));
}

TEST_F(Spectre, TheCursorReadsTimeFrequencyAndLevel) {
    window.OpenFile(kTranscode);
    SpectrumWindow& spectre = window.Spectrum();
    QSignalSpy finished(&spectre, &SpectrumWindow::Finished);
    window.AnalyseSound();
    ASSERT_TRUE(finished.wait(20000));
    SpectrogramView* view = spectre.View();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&spectre));
    const QPoint middle(view->width() / 2, view->height() / 2);
    // The move as Qt hands it to the widget (QTest's moves no pointer on the offscreen platform).
    QMouseEvent move(QEvent::MouseMove, QPointF(middle), QPointF(view->mapToGlobal(middle)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    const QString read = spectre.findChild<QLabel*>("SpectreCurseur")->text();
    EXPECT_EQ(read, spectre.ReadOutAtView(middle));
    EXPECT_TRUE(read.contains(" s · ") && read.contains(" Hz · ") && read.endsWith(" dB")) << read.toStdString();
    // Outside the plot (the corner of the scales): nothing.
    EXPECT_TRUE(spectre.ReadOutAtView(QPoint(0, view->height() - 1)).isEmpty());
}

TEST_F(Spectre, AStoppedAnalysisShowsNothingOfIt) {
    window.OpenFile(kTranscode);
    SpectrumWindow& spectre = window.Spectrum();
    QSignalSpy finished(&spectre, &SpectrumWindow::Finished);
    window.AnalyseSound();
    EXPECT_TRUE(spectre.findChild<QPushButton*>("SpectreArreter")->isVisible());
    spectre.Stop();
    EXPECT_FALSE(spectre.Running());
    EXPECT_FALSE(spectre.findChild<QPushButton*>("SpectreArreter")->isVisible());
    QTest::qWait(200);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(window.Details().Facts().fields.Find("decode"), nullptr);
}

TEST(SpectrogramReadOut, ReadsTheColumnAndBandUnderThePoint) {
    audio::SpectrogramColumns c;
    c.bands = 4;
    c.sampleRate = 8000;  // 1 kHz a band
    c.blocksPerColumn = 2;
    c.blockSamples = 4000;  // 1 s a column
    c.db = {-10, -20, -30, -40, -50, -60, -70, -130};
    const audio::SpectrogramLayout l{10, 5, 20, 4};  // two columns of 10 pixels, a band a row
    struct Case {
        QPoint p;
        const char* text;
    };
    const Case cases[] = {
        {{10, 8}, "0,50 s · 500 Hz · −10 dB"},  {{29, 5}, "1,50 s · 3\u202F500 Hz · < −120 dB"},
        {{20, 6}, "1,50 s · 2\u202F500 Hz · −70 dB"}, {{9, 6}, ""},
        {{30, 6}, ""},                          {{15, 9}, ""},
    };
    for (const Case& k : cases) EXPECT_EQ(SpectrogramReadOut(c, l, k.p), QString::fromUtf8(k.text)) << k.text;
}

}  // namespace
