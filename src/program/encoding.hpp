// The encodings fenjie writes its texts in, as the command line names them
// and the console chooses between them.
#pragma once

namespace fenjie {

// The encoding of the texts, as asked for on the command line.
enum class encoding {
    automatic,  // as the locale and the kind of output say (console_open)
    gbk,
    utf8,
};

}  // namespace fenjie
