// The diagram file records of the neural net block (the block-type records
// that start with "U"), read into and written from its NeuralNetRecord:
//
//   UP=pi,on,cc,hl,npl,learnRate,rate2,weightRange,save,learn,read,maxEpochs,method
//        always written: int16 "%d" for the counts, "%g" for the three reals,
//        0 or 1 for the flags, int16 maximum epochs, then the method. The
//        reader takes each field only while the one before it did not end
//        the line, then rebuilds the block's network.
//   Up=method,pi,on,hl,npl,learnRate,rate2,weightRange
//        older files (read only); the network is then built unless the
//        block already has one of that setup.
//   Ul   older files (read only): the learn flag is set.
#pragma once

namespace dvx {

class FileLexer;
class FileSink;
struct Node;

// Reads one record whose "U" and second character were consumed, through
// the end of its line. False, with nothing consumed, when `block` is not a
// neural net block (the caller then keeps the record as it is).
bool readNeuralNetRecord(FileLexer& lex, Node* block, int second);

// Writes the block's UP record; nothing for other blocks.
void writeNeuralNetRecords(FileSink& out, const Node* block);

}  // namespace dvx
