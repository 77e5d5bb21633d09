#pragma once

// The page the report is printed on, shared by its HTML and its PDF so that both break
// their pages at the same places: A4 portrait, 15 mm at the sides, 21 mm above (the page
// header sits there) and 20 mm below (the footer). Lengths in points.
namespace qm::report {

inline constexpr double kPointsPerMm = 72.0 / 25.4;
inline constexpr double kPageWidthMm = 210;
inline constexpr double kPageHeightMm = 297;
inline constexpr double kSideMarginMm = 15;
inline constexpr double kTopMarginMm = 21;
inline constexpr double kBottomMarginMm = 20;
inline constexpr double kBodyWidth = (kPageWidthMm - 2 * kSideMarginMm) * kPointsPerMm;
inline constexpr double kBodyHeight = (kPageHeightMm - kTopMarginMm - kBottomMarginMm) * kPointsPerMm;

// Type sizes in points and the spacing of lines (times the size).
inline constexpr double kTitlePoints = 18;
inline constexpr double kHeadingPoints = 13;
inline constexpr double kBodyPoints = 9;
inline constexpr double kTablePoints = 8;
inline constexpr double kPageMarkPoints = 8;  // the page header and footer
inline constexpr double kLineSpacing = 1.25;
inline constexpr double kCellPadding = 2.5;  // inside every table cell, each side

}  // namespace qm::report

namespace qm::report {

// Room around the blocks, in points: under the title and the line beneath it, above and
// under a section's heading (its rule included), after a paragraph, a list item, and
// after a list, a table or a piece of the picture.
inline constexpr double kTitleGap = 4;
inline constexpr double kSubtitleGap = 12;
inline constexpr double kSectionGap = 14;
inline constexpr double kHeadingGap = 6;
inline constexpr double kParagraphGap = 4;
inline constexpr double kListItemGap = 2;
inline constexpr double kBlockGap = 8;
inline constexpr double kListIndent = 14;

}  // namespace qm::report
