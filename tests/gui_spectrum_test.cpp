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
#include <cmath>
#include <limits>

#include "audio/Spectrogram.h"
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
    EXPECT_EQ(analyse->text(), "Analyser le so&n");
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

TEST_F(Spectre, EscapeClosesItAndStopsWhatItDecodes) {
    window.OpenFile(kTranscode);
    SpectrumWindow& spectre = window.Spectrum();
    QSignalSpy finished(&spectre, &SpectrumWindow::Finished);
    window.AnalyseSound();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&spectre));
    Activate(spectre);
    const int before = finished.count();  // it may have ended while shown
    QTest::keyClick(spectre.View(), Qt::Key_Escape);
    EXPECT_FALSE(spectre.isVisible());
    EXPECT_FALSE(spectre.Running());
    QTest::qWait(100);
    EXPECT_EQ(finished.count(), before);
    // Asked again, it opens again.
    window.AnalyseSound();
    EXPECT_TRUE(spectre.isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() > before; }, 20000));
}

TEST_F(Spectre, AnotherFilesAnalysisShowsNothingOfTheFileBefore) {
    window.OpenFile(kTranscode);
    SpectrumWindow& spectre = window.Spectrum();
    QSignalSpy finished(&spectre, &SpectrumWindow::Finished);
    window.AnalyseSound();
    ASSERT_TRUE(finished.wait(20000));
    ASSERT_FALSE(spectre.Image().isNull());
    const QPoint middle(spectre.View()->width() / 2, spectre.View()->height() / 2);
    ASSERT_FALSE(spectre.ReadOutAtView(middle).isEmpty());
    window.OpenFile(std::string(SONDEUR_TEST_DATA) + "/sound/master-fir-320.mp3");
    window.AnalyseSound();
    EXPECT_EQ(spectre.windowTitle(), "Spectre — master-fir-320.mp3");
    // Under way, then stopped: the first file's picture is gone from both.
    for (int step = 0; step < 2; ++step) {
        EXPECT_TRUE(spectre.Image().isNull()) << step;
        EXPECT_TRUE(spectre.ReadOutAtView(middle).isEmpty()) << step;
        spectre.Stop();
    }
}

// « Quitter » ends the program with « Spectre » open: it goes with the main
// window, and nothing of it is left once the window is gone.
TEST(SpectreWindow, GoesWithTheMainWindow) {
    TempSettings settings;
    const auto spectres = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) n += qobject_cast<SpectrumWindow*>(w) != nullptr;
        return n;
    };
    const int before = spectres();
    {
        MainWindow window(&settings.qsettings);
        window.show();
        window.OpenFile(kTranscode);
        QSignalSpy finished(&window.Spectrum(), &SpectrumWindow::Finished);
        window.AnalyseSound();
        ASSERT_TRUE(finished.wait(20000));
        ASSERT_TRUE(window.Spectrum().isVisible());
        EXPECT_FALSE(window.Spectrum().testAttribute(Qt::WA_QuitOnClose));
        EXPECT_EQ(spectres(), before + 1);
        window.close();
        EXPECT_FALSE(window.Spectrum().isVisible());
    }
    EXPECT_EQ(spectres(), before);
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
    // A plot twice as high as the bands: two rows a band.
    const audio::SpectrogramLayout tall{10, 5, 20, 8};
    const Case tallCases[] = {
        {{10, 12}, "0,50 s · 500 Hz · −10 dB"},         {{10, 11}, "0,50 s · 500 Hz · −10 dB"},
        {{10, 10}, "0,50 s · 1\u202F500 Hz · −20 dB"}, {{10, 9}, "0,50 s · 1\u202F500 Hz · −20 dB"},
        {{25, 5}, "1,50 s · 3\u202F500 Hz · < −120 dB"}, {{10, 13}, ""},
    };
    for (const Case& k : tallCases) EXPECT_EQ(SpectrogramReadOut(c, tall, k.p), QString::fromUtf8(k.text)) << k.text;
}

TEST(SpectrogramPlot, APixelForEachColumnAndBandTheHighestOnTopInTheScalesColours) {
    audio::SpectrogramColumns c;
    c.bands = 3;
    c.sampleRate = 6000;
    c.blockSamples = 100;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    c.db = {0, -60, -200, -30, nan, -120.04f};  // two columns, lowest band first
    const QImage plot = SpectrogramPlot(c);
    ASSERT_EQ(plot.size(), QSize(2, 3));
    struct Case {
        int x, y;
        double db;  // of the scale's colour
    };
    const Case cases[] = {{0, 2, 0}, {0, 1, -60}, {0, 0, -120}, {1, 2, -30}, {1, 1, -120}, {1, 0, -120}};
    for (const Case& k : cases) {
        uint8_t rgb[3];
        audio::LevelColour(k.db, rgb);
        EXPECT_EQ(plot.pixelColor(k.x, k.y), QColor(rgb[0], rgb[1], rgb[2])) << k.x << "," << k.y;
    }
    EXPECT_TRUE(SpectrogramPlot(audio::SpectrogramColumns{}).isNull());
}

TEST(SpectrogramTimes, RoundAndFrench) {
    const std::pair<double, const char*> cases[] = {
        {0, "0 s"},       {0.5, "0,5 s"},           {45, "45 s"},          {60, "1 min"},
        {90, "1 min 30 s"}, {300, "5 min"},         {3900, "1 h 05 min"},  {7200, "2 h 00 min"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(TimeLabel(seconds), QString::fromUtf8(text)) << seconds;
    const std::pair<double, const char*> read[] = {
        {0, "0,00 s"},          {12.345, "12,35 s"},           {59.994, "59,99 s"},           {59.996, "1 min 00,00 s"},
        {245.3, "4 min 05,30 s"}, {3725.3, "1 h 02 min 05,30 s"}, {7200, "2 h 00 min 00,00 s"},
    };
    for (const auto& [seconds, text] : read) EXPECT_EQ(ReadOutTime(seconds), QString::fromUtf8(text)) << seconds;
}

// The view draws its scales at its own size: a loud band where its frequency
// is, the ceiling's line where the ceiling is, and the cursor reads them.
TEST(SpectrogramView, ThePlotFillsTheWidgetAndItsMarksLieAtTheirFrequencies) {
    audio::SpectrogramColumns c;
    c.bands = 8;
    c.sampleRate = 16000;  // 1 kHz a band, Nyquist 8 kHz
    c.blockSamples = 1600;  // 0.1 s a column
    for (int col = 0; col < 40; ++col)
        for (int band = 0; band < c.bands; ++band) c.db.push_back(band == 2 ? -6.0f : -130.0f);
    audio::SpectrogramMarks marks;
    marks.ceilingHz = 6000;
    for (const QSize size : {QSize(500, 300), QSize(1100, 700)}) {
        SCOPED_TRACE(size.width());
        SpectrogramView view(nullptr);
        view.resize(size);
        view.Show(c, marks, SpectrogramPlot(c));
        const audio::SpectrogramLayout l = view.Plot();
        // The scales take what their labels need, the plot the rest.
        EXPECT_GT(l.width, size.width() * 3 / 5);
        EXPECT_GT(l.height, size.height() * 3 / 4);
        EXPECT_LE(l.left + l.width, size.width());
        EXPECT_LE(l.top + l.height, size.height());
        const QImage shot = view.grab().toImage();
        const int middle = l.left + l.width * 41 / 80;  // inside column 20 of 40
        // Band 2 is 2 to 3 kHz: three eighths of the plot's height down from... its bottom.
        const int loudY = l.top + l.height - 1 - static_cast<int>(2.5 / 8 * l.height);
        const int quietY = l.top + l.height - 1 - static_cast<int>(4.5 / 8 * l.height);
        uint8_t loud[3], quiet[3];
        audio::LevelColour(-6, loud);
        audio::LevelColour(-130, quiet);
        // Smoothed as it is stretched, by a few steps of colour at most.
        const QColor seen = shot.pixelColor(middle, loudY);
        EXPECT_LE(std::abs(seen.red() - loud[0]) + std::abs(seen.green() - loud[1]) + std::abs(seen.blue() - loud[2]), 12)
            << seen.name().toStdString();
        EXPECT_EQ(shot.pixelColor(middle, quietY), QColor(quiet[0], quiet[1], quiet[2]));
        EXPECT_EQ(view.ReadOut(QPoint(middle, loudY)), QString::fromUtf8("2,05 s · 2\u202F500 Hz · −6 dB"));
        // The ceiling's green line at 6 kHz, somewhere along its dashes.
        const int ceilingY = l.top + l.height - 1 - static_cast<int>(std::lround(6.0 / 8 * (l.height - 1)));
        int green = 0;
        for (int x = l.left; x < l.left + l.width; ++x)
            for (int y = ceilingY - 1; y <= ceilingY + 1; ++y) green += shot.pixelColor(x, y) == QColor(0, 255, 120);
        EXPECT_GT(green, l.width / 3);
        // Outside the plot, on the scales: nothing read.
        EXPECT_TRUE(view.ReadOut(QPoint(l.left - 1, loudY)).isEmpty());
        EXPECT_TRUE(view.ReadOut(QPoint(middle, l.top + l.height)).isEmpty());
    }
}

}  // namespace
