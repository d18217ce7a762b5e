#pragma once

#include <QUrl>

// The authors' web pages that the Help menu opens in the browser.
namespace HelpLinks {

// The page of the full edition.
QUrl fullEditionSite();

// The page of this program; it is also the online help.
QUrl programSite();
QUrl onlineHelp();

} // namespace HelpLinks
