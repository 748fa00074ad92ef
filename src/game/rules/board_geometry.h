#pragma once
// Where a piece rests, in content units: the 276 by 276 board centred in the content area.

namespace quobs {

/// Distance between neighbouring cells.
inline constexpr double kCellPitch = 46;
/// The y at which a new piece is created, above the top edge.
inline constexpr double kNewPieceY = -60;

/// x of the resting centre of a piece in column i, for a content area contentWidth wide.
constexpr double pieceRestX(int i, double contentWidth) {
  return kCellPitch * i - 20 + (contentWidth - 276) / 2;
}

/// y of the resting centre (`destination_y`) of a piece in row j, content area contentHeight high.
constexpr double pieceRestY(int j, double contentHeight) {
  return kCellPitch * j - 20 + (contentHeight - 276) / 2;
}

}  // namespace quobs
