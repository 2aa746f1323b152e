// The status line under the panes: the stream walk's line, computed off the
// window's thread, for the latest file only.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "gui/window/MainWindow.h"
#include "gui/window/StreamStatus.h"
#include "support/Fixtures.h"

using namespace sondeur;
using namespace sondeur::gui;
using namespace sondeur::test;

namespace {

std::string StreamFile(const char* name) { return std::string(SONDEUR_TEST_DATA) + "/stream/" + name; }

// The line that the report gives for the same file.
std::string ExpectedLine(const std::string& path) {
    RecordingHost host{DateForms::French};
    TForm1 form(host);
    form.OpenFile(path);
    return StreamStatusLine(AnalyseStream(path, StreamOriginOf(form)));
}

class StatusLine : public ::testing::Test {
protected:
    void SetUp() override {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QLabel* status() { return window.findChild<QLabel*>("StreamStatus"); }
    QString paneText(int i) { return window.findChild<QPlainTextEdit*>(QString("Memo%1").arg(i))->toPlainText(); }
    // Opens the file and waits for its line.
    bool openAndWait(const std::string& path) {
        QSignalSpy shown(&window.Status(), &StreamStatus::Shown);
        window.OpenFile(path);
        return shown.wait(10000);
    }

    MainWindow window;
};

TEST_F(StatusLine, ShowsTheWalkUnderThePanesWhichStayAsTheModelHasThem) {
    for (const char* name : {"lame-vbr.mp3", "junk.mp3", "cut.mp3", "twolame.mp2"}) {
        SCOPED_TRACE(name);
        const std::string path = StreamFile(name);
        ASSERT_TRUE(openAndWait(path));
        EXPECT_EQ(status()->text().toStdString(), ExpectedLine(path));
        EXPECT_EQ(paneText(3).toStdString(), window.Form().Memo3.Text());
    }
    const QRect memo = window.findChild<QPlainTextEdit*>("Memo1")->geometry();
    EXPECT_GT(status()->geometry().top(), memo.bottom());
    EXPECT_LE(status()->geometry().bottom(), window.centralWidget()->height());
}

TEST_F(StatusLine, OnlyTheLatestFileHasItsSay) {
    TempDir dir;
    // A file of many frames, whose walk is still going when the next file comes.
    Bytes big;
    for (int i = 0; i < 40000; ++i) big.be32(0xFFFB9044).zeros(413);
    const std::string slow = dir.write("long.mp3", big);
    const std::string quick = StreamFile("lame-cbr128.mp3");
    QSignalSpy shown(&window.Status(), &StreamStatus::Shown);
    window.OpenFile(slow);
    window.OpenFile(quick);
    ASSERT_TRUE(shown.wait(10000));
    QTest::qWait(200);  // a stale line, were it shown, would come now
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(status()->text().toStdString(), ExpectedLine(quick));
}

TEST_F(StatusLine, ARefusedFileLeavesTheLineAsItWas) {
    const std::string path = StreamFile("lame-mono.mp3");
    ASSERT_TRUE(openAndWait(path));
    const QString before = status()->text();
    TempDir dir;
    // The refusal's message box, closed as soon as it shows.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) box->reject();
    });
    closer.start(10);
    window.OpenFile(dir.write("x.ogg", Bytes{1, 2, 3}));
    closer.stop();
    QTest::qWait(100);
    EXPECT_EQ(status()->text(), before);
    ASSERT_TRUE(openAndWait(dir.write("vide.mp3", Bytes().zeros(200))));
    EXPECT_EQ(status()->text(), "Durée exacte : aucun flux audio trouvé");
}

TEST_F(StatusLine, AWalkShowsHowFarItIsUntilItsLineComes) {
    TempDir dir;
    Bytes big;
    for (int i = 0; i < 40000; ++i) big.be32(0xFFFB9044).zeros(413);
    const std::string path = dir.write("long.mp3", big);
    QSignalSpy shown(&window.Status(), &StreamStatus::Shown);
    window.OpenFile(path);
    // Its line comes through the event loop, which has not run yet.
    ASSERT_FALSE(window.Status().Known());
    window.Status().ShowProgress();
    const QString during = status()->text();
    EXPECT_TRUE(QRegularExpression("^Durée exacte : calcul en cours… ([0-9]|[1-9][0-9]|100) %$").match(during).hasMatch())
        << during.toStdString();
    EXPECT_EQ(status()->toolTip(), during);
    ASSERT_TRUE(shown.wait(10000));
    EXPECT_EQ(status()->text().toStdString(), ExpectedLine(path));
    window.Status().ShowProgress();  // too late: the line stays
    EXPECT_EQ(status()->text().toStdString(), ExpectedLine(path));
}

}  // namespace
