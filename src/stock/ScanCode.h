#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What a barcode scanner can hand us, taken apart without the database: the program's own label payloads and a
// distributor's 2D code in the ANSI MH10.8.2 / ECIA EIGP-114 form.
namespace tarn::stock {

// --- the program's own labels --------------------------------------------------------------------------------
//
// Plain text any phone reads: "TARN:P:" + part code, a bin adds "|L:" + location; a shelf or bin of its own is
// "TARN:L:" + location. The payload stays printable ASCII so that a scanner typing it as keys sends it whole on any
// keyboard layout: bytes outside printable ASCII (Korean locations), "%" and "|" are percent-encoded as UTF-8.
QString partLabelPayload(const QString& code, const QString& location = {});
QString locationLabelPayload(const QString& location);

struct OwnLabel
{
    QString code;       // empty on a location label
    QString location;   // empty on a part label without a bin
};
// nullopt when the text is not one of our payloads.
std::optional<OwnLabel> parseOwnLabel(const QString& text);

// --- distributors' 2D codes ----------------------------------------------------------------------------------

struct DistributorLabel
{
    // The fields came apart at group separators; otherwise `body` holds every field run together, as a scanner
    // that drops the separators types it.
    bool separated = false;
    QString customerPart;       // P
    QString manufacturerPart;   // 1P
    QString quantityText;       // Q, as written
    QString lot;                // 1T
    QString dateCode;           // 9D / 10D
    QString body;               // after the "06" header, separators removed
};
std::optional<DistributorLabel> parseDistributorLabel(const QString& text);

// The part numbers a run-together code may hold: for every "P" in the body, the texts that start after it, longest
// first, up to `maxLength` characters. The caller keeps the longest that names a part.
QStringList runTogetherPartCandidates(const QString& body, int maxLength = 64);

// The quantity of a run-together code: the digits after the first "Q" that follows position `from` (else anywhere),
// without the leading digits of the next field's identifier ("Q1001T…" is 100 followed by "1T"). nullopt when there
// is none.
std::optional<double> runTogetherQuantity(const QString& body, int from = 0);

// A whole positive quantity as Q writes it; nullopt for anything else.
std::optional<double> readQuantity(const QString& text);

// The scanned text as the resolver reads it: trailing CR, LF and EOT dropped, blanks at the ends trimmed, the
// separators in every form scanners send them (control characters, their control pictures "␞ ␝ ␄", "{GS}", "<GS>",
// "^]" …) turned into the control characters RS (0x1E), GS (0x1D) and EOT (0x04).
QString normalizeScan(const QString& typed);

// The control picture a scanner box shows for a control character it was sent (RS, GS, EOT); a null QChar for
// any other character.
QChar controlPicture(QChar c);

} // namespace tarn::stock
