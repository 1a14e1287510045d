// The encodings fenjie writes its texts in, as the command line names them
// and the console chooses between them.
#pragma once

namespace fenjie {

// The encoding of the texts, as asked for on the command line.
enum class encoding {
    automatic,  // UTF-8 to a terminal that shows UTF-8, GBK to everything else
    gbk,
    utf8,
};

}  // namespace fenjie
