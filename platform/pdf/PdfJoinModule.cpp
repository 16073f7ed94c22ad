// The joining of PDF documents, on qpdf: every page of every part copied as it is (fonts,
// pictures and content streams), under the first part's document information and version.
#include "platform/pdf/PdfJoinModule.h"

#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::unique_ptr<QPDF> read(std::string_view part, int index) {
    auto document = std::make_unique<QPDF>();
    document->setSuppressWarnings(true);
    const std::string name = "part " + std::to_string(index + 1);
    document->processMemoryFile(name.c_str(), part.data(), part.size());
    return document;
}

/// Makes every page that draws a picture some part drew already use that part's picture: a
/// picture on the pages of several parts (a letterhead's logo) is then written once. Pictures
/// are the same when their dictionaries and their encoded data are.
void keepEachPictureOnce(QPDFPageDocumentHelper& pages) {
    std::map<std::string, QPDFObjectHandle> byContent;
    std::map<QPDFObjGen, QPDFObjectHandle> kept; // each picture met, and the one it became
    for (QPDFPageObjectHelper& page : pages.getAllPages()) {
        page.forEachImage(false, [&](QPDFObjectHandle& image, QPDFObjectHandle& pictures,
                                     const std::string& name) {
            auto known = kept.find(image.getObjGen());
            if (known == kept.end()) {
                const std::shared_ptr<Buffer> data = image.getRawStreamData();
                std::string content = image.getDict().unparse();
                content += '\0';
                content.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
                const QPDFObjectHandle first = byContent.try_emplace(content, image).first->second;
                known = kept.emplace(image.getObjGen(), first).first;
            }
            if (known->second.getObjGen() != image.getObjGen()) {
                pictures.replaceKey(name, known->second);
            }
        });
    }
}

/// Passes what the writer writes on to the caller's sink, as it comes.
class SinkPipeline final : public Pipeline {
public:
    SinkPipeline(ValmorPdfSink sink, void* context)
        : Pipeline("joined document", nullptr)
        , sink_(sink)
        , context_(context) {}

    void write(unsigned char const* data, std::size_t size) override {
        sink_(context_, reinterpret_cast<const char*>(data), size);
    }
    void finish() override {}

private:
    ValmorPdfSink sink_;
    void* context_;
};

} // namespace

ValmorPdfJoinResult valmor_join_pdf_documents(const char* const* parts, const std::size_t* sizes,
                                              std::size_t count, ValmorPdfSink sink,
                                              void* context) {
    if (count == 0) {
        return kValmorPdfInvalid;
    }
    try {
        // The parts stay open until the whole is written: copied pages read their streams
        // from them then.
        std::vector<std::unique_ptr<QPDF>> documents;
        for (std::size_t i = 0; i < count; ++i) {
            documents.push_back(read(std::string_view(parts[i], sizes[i]), static_cast<int>(i)));
        }
        QPDF whole;
        whole.emptyPDF();
        whole.setSuppressWarnings(true);
        QPDFPageDocumentHelper pages(whole);
        for (const std::unique_ptr<QPDF>& document : documents) {
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*document).getAllPages()) {
                pages.addPage(page, false);
            }
        }
        keepEachPictureOnce(pages);
        QPDFObjectHandle info = documents.front()->getTrailer().getKey("/Info");
        if (info.isDictionary()) {
            whole.getTrailer().replaceKey(
                "/Info", info.isIndirect() ? whole.copyForeignObject(info)
                                           : whole.makeIndirectObject(info.shallowCopy()));
        }
        QPDFWriter writer(whole);
        // Straight to the caller: a copy of the whole in memory would double what the join
        // holds.
        SinkPipeline output(sink, context);
        writer.setOutputPipeline(&output);
        writer.setMinimumPDFVersion(documents.front()->getPDFVersion());
        // The same parts give the same file.
        writer.setDeterministicID(true);
        writer.write();
        return kValmorPdfJoined;
    } catch (const std::bad_alloc&) {
        return kValmorPdfOutOfMemory;
    } catch (...) {
        return kValmorPdfInvalid;
    }
}
