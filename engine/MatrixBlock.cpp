#include "engine/MatrixBlock.h"

#include <cstdlib>

MatrixBlock* NewMatrixBlock(uint16_t rows, uint16_t cols, EngineCode* code)
{
    auto* block = static_cast<MatrixBlock*>(std::calloc(1, sizeof(MatrixBlock)));
    if (!block) {
        *code = kEngineOutOfMemory;
        return nullptr;
    }
    block->rows = block->allocatedRows = rows;
    block->cols = block->allocatedCols = cols;
    block->data = static_cast<double**>(std::calloc(size_t(rows) + 1, sizeof(double*)));
    if (!block->data) {
        FreeMatrixBlock(block);
        *code = kEngineOutOfMemory;
        return nullptr;
    }
    for (size_t i = 0; i <= rows; ++i) {
        block->data[i] = static_cast<double*>(std::calloc(size_t(cols) + 1, sizeof(double)));
        if (!block->data[i]) {
            FreeMatrixBlock(block);
            *code = kEngineOutOfMemory;
            return nullptr;
        }
    }
    return block;
}

void FreeMatrixBlock(MatrixBlock* block)
{
    if (!block)
        return;
    if (block->data) {
        for (size_t i = 0; i <= block->allocatedRows && block->data[i]; ++i)
            std::free(block->data[i]);
    }
    std::free(block->data);
    std::free(block);
}

VectorBlock* NewVectorBlock(int16_t count, EngineCode* code)
{
    auto* block = static_cast<VectorBlock*>(std::calloc(1, sizeof(VectorBlock)));
    const size_t n = count < 0 ? 1 : size_t(count) + 1;
    if (block)
        block->data = static_cast<double*>(std::calloc(n, sizeof(double)));
    if (!block || !block->data) {
        FreeVectorBlock(block);
        *code = kEngineOutOfMemory;
        return nullptr;
    }
    block->count = count;
    return block;
}

void FreeVectorBlock(VectorBlock* block)
{
    if (!block)
        return;
    std::free(block->data);
    std::free(block);
}

void MultiplyMatrices(const MatrixBlock* A, int inner, const MatrixBlock* B, int cols,
                      MatrixBlock* C, int rows)
{
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            double sum = 0.0;
            for (int k = 0; k < inner; ++k)
                sum += A->data[i][k] * B->data[k][j];
            C->data[i][j] = sum;
        }
    }
}

void TransposeMatrix(MatrixBlock* dst, const MatrixBlock* src)
{
    for (int i = 0; i < src->rows; ++i)
        for (int j = 0; j < src->cols; ++j)
            dst->data[j][i] = src->data[i][j];
}

void CopyMatrix(const MatrixBlock* src, MatrixBlock* dst)
{
    for (int i = 0; i < src->rows; ++i)
        for (int j = 0; j < src->cols; ++j)
            dst->data[i][j] = src->data[i][j];
}
