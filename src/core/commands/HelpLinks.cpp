/*
 * Builds the help addresses by joining a fixed path to the authors' site, which ends without a
 * slash, so paths begin with one.
 */
#include "HelpLinks.h"

#include "AuthorContact.h"

namespace HelpLinks {

namespace {

QUrl page(const char *path)
{
    return QUrl(QLatin1String(AuthorContact::SiteAddress) + QLatin1String(path));
}

} // namespace

QUrl fullEditionSite()
{
    return page("/tollbox/vuestrel.htm");
}

QUrl programSite()
{
    return page("/free/vuestrellite.htm");
}

QUrl onlineHelp()
{
    return programSite();
}

} // namespace HelpLinks
