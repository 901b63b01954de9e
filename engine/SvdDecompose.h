#pragma once
// Singular value decomposition A = U x W x V^T of an m x n matrix by the
// Golub-Reinsch method: Householder reduction to bidiagonal form, accumulation
// of the left- and right-hand transformations, then implicit-shift QR
// diagonalisation.

#include "engine/MatrixBlock.h"

// a (m x n) is replaced by U; w receives the n singular values (not sorted,
// never negative), v the n x n matrix V; rv1 is work space of n values.
// Returns 0, or 1 when a singular value did not converge within
// maxIterations QR iterations (a, w and v are then unusable). 30 is the
// classic limit; matrices with many near-zero singular values (the terms of
// a high-degree fit) can need more.
constexpr int kSvdIterations = 30;
int SvdDecompose(MatrixBlock* a, int m, int n, VectorBlock* w, MatrixBlock* v, VectorBlock* rv1,
                 int maxIterations = kSvdIterations);

// sqrt(a^2 + b^2) without destructive overflow or underflow: computed from the
// larger magnitude, 0 when both are 0.
double pythag(double a, double b);
