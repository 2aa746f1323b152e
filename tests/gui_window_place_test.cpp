// Where "Image" and "Détails" open: beside the main window where the screen
// has room, above it whichever is clicked, and at a place the user chose
// only when the user chose it.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "gui/common/WindowGeometry.h"
#include "gui/details/DetailsWindow.h"
#include "gui/picture/PictureWindow.h"
#include "gui/spectrum/SpectrumWindow.h"
#include "gui/window/MainWindow.h"
#include "support/Images.h"
#include "support/Mp3Builder.h"
#include "support/WindowTests.h"

using namespace sondeur;
using namespace sondeur::gui;
using namespace sondeur::test;

namespace {

struct Placed {
    TempDir dir;
    TempSettings settings;
    std::string track = dir.write("piste.mp3", CoveredTrack(PaddedJpeg(60, 60, 4000), "Piste"));
    std::unique_ptr<MainWindow> window;

    // The main window where a user left it, then a covered track opened
    // and "Détails" asked for.
    void Open(const QRect& main) {
        window = std::make_unique<MainWindow>(&settings.qsettings);
        window->move(main.topLeft());
        window->resize(main.size());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->OpenFile(track);
        ASSERT_TRUE(window->Picture().isVisible());
        window->Details().Open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window->Details()));
        QTest::qWait(400);  // the window manager's placing is over: what follows is the user's
    }
    void Restart(const QRect& main) {
        window->close();
        window.reset();
        settings.qsettings.sync();
        Open(main);
    }
};

TEST(WindowPlace, ImageAndDetailsBesideTheMainWindowAndAboveIt) {
    struct Case {
        const char* what;
        QRect main;
    };
    const Case cases[] = {
        {"room on both sides", QRect(300, 100, 1000, 720)},
        {"room on the left only", QRect(560, 60, 1000, 720)},
        {"room on the right only", QRect(20, 60, 1000, 720)},
    };
    for (const Case& c : cases) {
        Placed p;
        p.Open(c.main);
        const QRect main = FrameOf(*p.window);
        for (QWidget* w : {static_cast<QWidget*>(&p.window->Picture()), static_cast<QWidget*>(&p.window->Details())}) {
            const QRect f = FrameOf(*w);
            EXPECT_FALSE(f.intersects(main)) << c.what << ": " << w->objectName().toStdString() << " at " << f.x() << ","
                                             << f.y() << " " << f.width() << "x" << f.height() << " main " << main.x() << ","
                                             << main.y() << " " << main.width() << "x" << main.height();
            ASSERT_NE(w->windowHandle(), nullptr);
            EXPECT_EQ(w->windowHandle()->transientParent(), p.window->windowHandle()) << c.what;
            // The one type of window whose owner Qt gives an X11 window manager, which keeps it above.
            EXPECT_EQ(w->windowHandle()->type(), Qt::Tool) << c.what;
        }
    }
}

TEST(WindowPlace, NoRoomBesideTheMainWindowGivesACornerAndSmaller) {
    Placed p;
    p.Open(QRect(0, 0, 1590, 960));  // the whole large screen
    const QRect main = FrameOf(*p.window);
    const QRect picture = FrameOf(p.window->Picture()), details = FrameOf(p.window->Details());
    // Over the corners of the panes' bottom, and no larger than a third of the window's width.
    // Above the status line, which stays to be read.
    EXPECT_EQ(picture.bottomLeft(), main.bottomLeft() - QPoint(0, kStatusLineRoom));
    EXPECT_EQ(details.bottomRight(), main.bottomRight() - QPoint(0, kStatusLineRoom));
    EXPECT_LE(picture.width(), main.width() / 3);
    EXPECT_LE(details.width(), main.width() / 3);
    EXPECT_FALSE(picture.intersects(details));
}

TEST(WindowPlace, OnlyAPlaceTheUserChoseIsKeptAndOnlyWhereItWasChosen) {
    Placed p;
    p.Open(QRect(300, 100, 1000, 720));
    p.Restart(QRect(300, 100, 1000, 720));
    // Placed by the program: nothing written.
    for (const char* key : {"image/geometrie-cadre", "details/geometrie-cadre"})
        EXPECT_FALSE(p.settings.qsettings.contains(key)) << key;

    // Moved by the user beside the main window: kept there; the main window
    // grown over that place later: beside it again, and that is not written.
    p.window->Picture().move(20, 500);
    QCoreApplication::processEvents();
    p.Restart(QRect(300, 100, 1000, 720));
    EXPECT_EQ(p.window->Picture().pos(), QPoint(20, 500));
    p.Restart(QRect(0, 100, 1200, 720));
    EXPECT_FALSE(FrameOf(p.window->Picture()).intersects(FrameOf(*p.window)));
    p.Restart(QRect(300, 100, 1000, 720));
    EXPECT_EQ(p.window->Picture().pos(), QPoint(20, 500));

    // Put over the main window on purpose: there it stays.
    p.window->Details().move(700, 300);
    p.window->Details().resize(400, 500);
    QCoreApplication::processEvents();
    p.Restart(QRect(300, 100, 1000, 720));
    EXPECT_EQ(p.window->Details().pos(), QPoint(700, 300));
    EXPECT_EQ(p.window->Details().size(), QSize(400, 500));
}

// « Spectre », the first time: under the main window, shorter if it must,
// else beside it, never over its panes while the screen has room; its place
// then kept as the user leaves it.
TEST(WindowPlace, SpectreUnderOrBesideTheMainWindow) {
    struct Case {
        const char* what;
        QRect main;
        bool room;
    };
    const Case cases[] = {
        {"the designed window", QRect(274, 79, 660, 284), true},
        {"a little room under it", QRect(100, 100, 900, 420), true},
        {"room on the right only", QRect(0, 40, 900, 800), true},
        {"room on the left only", QRect(700, 40, 900, 800), true},
        {"the whole screen", QRect(0, 0, 1590, 960), false},
    };
    const std::string file = std::string(SONDEUR_TEST_DATA) + "/sound/noise-128-320.mp3";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempSettings settings;
        MainWindow window(&settings.qsettings);
        window.move(c.main.topLeft());
        window.resize(c.main.size());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.OpenFile(file);
        QSignalSpy finished(&window.Spectrum(), &SpectrumWindow::Finished);
        window.AnalyseSound();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.Spectrum()));
        // It may have ended while the window was being shown.
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() > 0; }, 20000));
        const QRect main = FrameOf(window), spectre = FrameOf(window.Spectrum());
        const QRect screen = AvailableAround(main);
        EXPECT_TRUE(screen.contains(spectre)) << spectre.x() << "," << spectre.y() << " " << spectre.width() << "x"
                                             << spectre.height();
        EXPECT_EQ(spectre.intersects(main), !c.room) << spectre.x() << "," << spectre.y() << " " << spectre.width()
                                                     << "x" << spectre.height();
        EXPECT_GE(window.Spectrum().height(), window.Spectrum().minimumSizeHint().height());
        window.close();
    }
}

}  // namespace
