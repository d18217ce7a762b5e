#pragma once

// How users reach the program's authors. Placeholders until the project has a real
// address and site; everything that mails or links the authors builds on these two.
namespace AuthorContact {

inline constexpr char AuthorAddress[] = "vuestrel-divo@example.org";
inline constexpr char SiteAddress[] = "https://www.example.com";

} // namespace AuthorContact
