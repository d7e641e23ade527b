// How the window tells a failure: the box each kind of error gets where it happened, and the text.
#include "FailureMessages.h"

#include "assets/AssetsErrors.h"

#include <QTest>

#include <new>
#include <stdexcept>

// Q_DECLARE_METATYPE lets these enum types be used as QTest column types and read back by QFETCH.
Q_DECLARE_METATYPE(tarnwick::ErrorKind)
Q_DECLARE_METATYPE(FailureSite)
Q_DECLARE_METATYPE(MessageBoxKind)

class FailureMessagesTest : public QObject {
    Q_OBJECT

  private slots:
    // Builds twelve rows: each of the six kinds at each of the two sites. For example,
    // "unsupported, preview conversion" expects the plain box and the fixed unsupported text,
    // while every other row expects the error box and the told text.
    void boxAndText_data() {
        using tarnwick::ErrorKind;
        QTest::addColumn<ErrorKind>("kind");
        QTest::addColumn<FailureSite>("site");
        QTest::addColumn<MessageBoxKind>("box");
        QTest::addColumn<QString>("text");
        // The told text is the prefix that boxAndText passes to failureMessageOf, followed by its
        // message "why". Rows that expect it therefore check that the text is built as prefix then
        // message.
        const QString told = "Cannot preview 'Logo.tex': why";
        const QString unsupported = "Error! Unsupport type!";
        const struct {
            const char* name;
            ErrorKind kind;
        } kinds[] = {
            {"damaged", ErrorKind::damagedFile}, {"cell", ErrorKind::cellText},
            {"io", ErrorKind::fileIo},           {"unsupported", ErrorKind::unsupportedFormat},
            {"usage", ErrorKind::usage},         {"other", ErrorKind::other}};
        for (const auto& each : kinds) {
            QTest::addRow("%s, general", each.name)
                << each.kind << FailureSite::general << MessageBoxKind::error << told;
            // Only the unsupported-format kind at the preview-conversion site switches to the
            // plain box and the fixed text. Every other pairing keeps the error box.
            const bool plain = each.kind == ErrorKind::unsupportedFormat;
            QTest::addRow("%s, preview conversion", each.name)
                << each.kind << FailureSite::previewConversion
                << (plain ? MessageBoxKind::plain : MessageBoxKind::error)
                << (plain ? unsupported : told);
        }
    }

    void boxAndText() {
        QFETCH(tarnwick::ErrorKind, kind);
        QFETCH(FailureSite, site);
        QFETCH(MessageBoxKind, box);
        QFETCH(QString, text);
        // The box is checked twice, once from messageBoxOf and once inside the result of
        // failureMessageOf, so the two must agree for every row.
        QCOMPARE(messageBoxOf(kind, site), box);
        const FailureMessage message =
            failureMessageOf(kind, "why", site, "Cannot preview 'Logo.tex': ");
        QCOMPARE(message.box, box);
        QCOMPARE(message.text, text);
    }

    // The kind comes from the exception itself; a message in UTF-8 stays whole.
    void anExceptionIsToldByItsKind() {
        // Comparing against fromUtf8 checks that the exception's Cyrillic message is decoded as
        // UTF-8 and arrives whole.
        const FailureMessage io =
            failureMessageOf(tarnwick::FileIoError("Невозможно создать \"a/b\""));
        QCOMPARE(io.box, MessageBoxKind::error);
        QCOMPARE(io.text, QString::fromUtf8("Невозможно создать \"a/b\""));

        const FailureMessage format = failureMessageOf(
            tarnwick::UnsupportedFormatError("texture format 99"), FailureSite::previewConversion);
        QCOMPARE(format.box, MessageBoxKind::plain);
        QCOMPARE(format.text, QString("Error! Unsupport type!"));

        // With no site argument, the unsupported-format error gets the error box and its own
        // message, unlike at previewConversion.
        const FailureMessage formatElsewhere =
            failureMessageOf(tarnwick::UnsupportedFormatError("LZHAM compression"));
        QCOMPARE(formatElsewhere.box, MessageBoxKind::error);
        QCOMPARE(formatElsewhere.text, QString("LZHAM compression"));

        // A standard exception that is not one of the AssetsErrors types still gets the error box
        // at previewConversion, with the prefix placed before its what() text.
        const FailureMessage memory =
            failureMessageOf(std::bad_alloc(), FailureSite::previewConversion, "Cannot preview: ");
        QCOMPARE(memory.box, MessageBoxKind::error);
        QCOMPARE(memory.text, QString("Cannot preview: ") + std::bad_alloc().what());
    }
};

// Runs the slots under a QCoreApplication, so no window system is needed.
QTEST_GUILESS_MAIN(FailureMessagesTest)
#include "FailureMessagesTest.moc"
