#pragma once

#include <QString>
#include <QUrl>

// The mailto links that open the user's e-mail program with a new message.
namespace MailLinks {

// To the authors, subject "Webcam Image", the body the title followed by two line breaks;
// the user pastes the picture below it. The title is percent-encoded as a whole, so that
// whatever it holds ("&cc=", "?", "#") stays text of the body and adds no field.
QUrl capturedImage(const QString &title);

// To the authors, subject "Vuestrel-Divo", with an opening line for suggestions.
QUrl author();

} // namespace MailLinks
