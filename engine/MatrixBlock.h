#pragma once
// Heap matrices and vectors of doubles for the engine's regression.
//
// A matrix of rows x cols keeps rows + 1 row pointers, each row holding
// cols + 1 doubles. The spare row and column let the singular value
// decomposition address the same storage with indexes from 1; every other
// operation indexes from 0.

#include <cstdint>

#include "engine/EngineResultCodes.h"

struct MatrixBlock {
    uint16_t rows;
    uint16_t cols;
    double** data; // rows + 1 pointers, each to cols + 1 doubles
    // The shape the block was allocated with. rows and cols may be narrowed
    // later (the blend coefficients start with no rows) but never beyond it.
    uint16_t allocatedRows;
    uint16_t allocatedCols;
};

struct VectorBlock {
    int16_t count;
    double* data; // count + 1 doubles
};

// A zeroed matrix, or null with *code set to kEngineOutOfMemory (nothing is
// left allocated then). *code is left alone on success.
MatrixBlock* NewMatrixBlock(uint16_t rows, uint16_t cols, EngineCode* code);
// Frees each row that is present, the pointer array and the record; null is ignored.
void FreeMatrixBlock(MatrixBlock* block);

// A zeroed vector, or null with *code set to kEngineOutOfMemory.
VectorBlock* NewVectorBlock(int16_t count, EngineCode* code);
void FreeVectorBlock(VectorBlock* block);

// C[i][j] = sum over k < inner of A[i][k] x B[k][j], for i < rows, j < cols.
// C is overwritten and must not be A or B.
void MultiplyMatrices(const MatrixBlock* A, int inner, const MatrixBlock* B, int cols,
                      MatrixBlock* C, int rows);
// dst[j][i] = src[i][j] over the shape of src.
void TransposeMatrix(MatrixBlock* dst, const MatrixBlock* src);
// dst[i][j] = src[i][j] over the shape of src.
void CopyMatrix(const MatrixBlock* src, MatrixBlock* dst);
