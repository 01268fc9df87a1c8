// SPDX-License-Identifier: GPL-3.0-or-later

#include "clinical/PhotoArchive.h"
#include "registry/PatientCard.h"
#include "store/Recordset.h"
#include "support/CardFixture.h"
#include "support/Printers.h"
#include "ui/PictureBox.h"
#include "ui/TabSet.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>

namespace {

class ArchiveTest : public CardFixture {
protected:
    PhotoArchive& openArchive(qint64 id) {
        TestApp::trigger(&openCard(id), "Immagini");
        PhotoArchive& archive = t.app().screen<PhotoArchive>();
        EXPECT_TRUE(archive.isVisible());
        return archive;
    }
    // A picture file the test makes: `width` pixels wide, in the format of its extension.
    QString pictureFile(const QString& name, int width, const QColor& colour) {
        // Height is fixed at 30, so the width alone tells the tabs apart when the pictures are
        // read back.
        QImage image(width, 30, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = t.folder() + u'/' + name;
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // Raw file contents, compared with the bytes the columns store.
    static QByteArray bytesOf(const QString& path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    // Selects tab "Immagine N" and queues the answer to the next file dialog. std::nullopt acts as
    // a cancelled dialog, which the refusal cases below expect to show no message.
    void load(PhotoArchive& archive, int tab, const std::optional<QString>& file) {
        archive.tabs().setCurrent(QStringLiteral("Immagine %1").arg(tab));
        t.dialogs().files = {file};
        TestApp::click(archive.tabs().currentPage(), "Load");
    }
};

TEST_F(ArchiveTest, EachTabKeepsItsFileInItsOwnColumn) {
    PhotoArchive& archive = openArchive(3);
    EXPECT_TRUE(archive.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(archive.windowIcon().cacheKey(), card().windowIcon().cacheKey());
    EXPECT_EQ(archive.tabs().current(), "Immagine 1");
    // Extensions come in mixed case and widths run from 10 to 50, one per tab.
    const QStringList files = {
        pictureFile("uno.jpg", 10, Qt::red), pictureFile("due.PNG", 20, Qt::green),
        pictureFile("tre.bmp", 30, Qt::blue), pictureFile("quattro.Jpeg", 40, Qt::yellow),
        pictureFile("cinque.TIFF", 50, Qt::cyan)};
    for (int tab = 1; tab <= 5; ++tab)
        load(archive, tab, files[tab - 1]);
    EXPECT_TRUE(t.dialogs().messages.isEmpty()) << t.dialogs().texts().join('|').toStdString();
    EXPECT_TRUE(t.dialogs().fileTitles.size() == 5);
    TestApp::trigger(&archive, "&Esci");
    EXPECT_TRUE(card().isVisible());
    // Tab N stores in column Foto(N+1), so tab 1 goes to Foto2 and tab 5 to Foto6, each holding
    // its file's bytes unchanged.
    for (int tab = 1; tab <= 5; ++tab)
        EXPECT_EQ(stored(QStringLiteral("Foto%1").arg(tab + 1), 3).toByteArray(),
                  bytesOf(files[tab - 1]))
            << "tab " << tab << " stores its file's own bytes";

    // Closing unloads the archive, so reopening reads the pictures from the store. Widths 10 to 50
    // show that each picture came back to its own tab.
    t.app().closeScreen(archive);
    TestApp::settle();
    PhotoArchive& again = openArchive(3);
    for (int tab = 1; tab <= 5; ++tab)
        EXPECT_EQ(again.picture(tab)->image().width(), tab * 10) << "tab " << tab;
    // Opening patient 4 reloads the same archive screen, so its first tab is now empty.
    openArchive(4);
    EXPECT_TRUE(again.picture(1)->isEmpty()) << "another patient, other pictures";
}

TEST_F(ArchiveTest, CancelRefusalsAndDeletionChangeOnlyWhatTheyShould) {
    // Foto2 is filled in the row before opening, so tab 1 starts with a picture that every refusal
    // must leave alone.
    const QString kept = pictureFile("tenuta.png", 12, Qt::red);
    db->exec("UPDATE Pazienti SET Foto2 = ? WHERE ID = 3", {bytesOf(kept)});
    PhotoArchive& archive = openArchive(3);

    const QString notAPicture = t.folder() + "/testo.jpg";
    QFile text(notAPicture);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("non sono un'immagine\r\n");
    text.close();
    const QString huge = t.folder() + "/enorme.jpg";
    QFile big(huge);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // A 26 MiB file named .jpg is expected to be refused as too large, and a text file named .jpg
    // as not a picture.
    ASSERT_TRUE(big.resize(26LL * 1024 * 1024));
    big.close();

    const struct {
        std::optional<QString> file;
        QStringList messages;
    } refused[] = {{std::nullopt, {}},
                   {notAPicture, {PhotoArchive::kNotAPicture}},
                   {huge, {PhotoArchive::kTooLarge}}};
    for (const auto& r : refused) {
        t.dialogs().clear();
        load(archive, 1, r.file);
        EXPECT_EQ(t.dialogs().texts(), r.messages);
        EXPECT_EQ(archive.picture(1)->bytes(), bytesOf(kept));
    }

    t.dialogs().clear();
    // Answering No to the confirmation keeps both the picture and the stored column. The later Yes
    // empties it, and leaving stores NULL.
    t.dialogs().answers = {Dialogs::Answer::No};
    TestApp::click(archive.tabs().currentPage(), "Cancella");
    EXPECT_EQ(t.dialogs().texts(), QStringList{"Cancellare l'immagine?"});
    EXPECT_EQ(t.dialogs().messages[0].title, "Attenzione!");
    EXPECT_FALSE(archive.picture(1)->isEmpty());
    TestApp::trigger(&archive, "&Esci");
    EXPECT_EQ(stored("Foto2", 3).toByteArray(), bytesOf(kept));

    openArchive(3);
    t.dialogs().answers = {Dialogs::Answer::Yes};
    TestApp::click(archive.tabs().currentPage(), "Cancella");
    EXPECT_TRUE(archive.picture(1)->isEmpty());
    TestApp::trigger(&archive, "&Esci");
    EXPECT_TRUE(stored("Foto2", 3).isNull()) << "an emptied picture is NULL";
}

TEST_F(ArchiveTest, AllPictureFormatsAndAnyCaseAreOffered) {
    PhotoArchive& archive = openArchive(3);
    // Qt reads GIF but does not write it: a one-pixel GIF by hand.
    const QString gif = t.folder() + "/punto.GIF";
    QFile file(gif);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c000000"
                                   "00010001000002024401003b"));
    file.close();
    load(archive, 2, gif);
    EXPECT_TRUE(t.dialogs().messages.isEmpty());
    EXPECT_EQ(archive.picture(2)->image().size(), QSize(1, 1));
    ASSERT_FALSE(t.dialogs().filters.isEmpty());
    // The last filter is parsed as "Description (*.a *.b)": the text after the first '(' minus the
    // final ')', split on spaces. For example, "Immagini (*.jpg *.png)" gives "*.jpg" and "*.png".
    // Each listed name must match at least one pattern.
    const QString filter = t.dialogs().filters.last();
    for (const char* name : {"a.jpg", "b.JPEG", "c.Gif", "d.bmp", "e.TIF", "f.tiff", "g.PnG"}) {
        bool offered = false;
        for (const QString& pattern :
             filter.section(u'(', 1).chopped(1).split(u' ', Qt::SkipEmptyParts))
            offered |= QRegularExpression::fromWildcard(pattern).match(name).hasMatch();
        EXPECT_TRUE(offered) << name;
    }
}

} // namespace
