// The signatures slice of a tab's state: the backend's signature pictures as
// the tab knows them, and the one chosen for placing. Types only, with the
// slice's starting value; the signatures' actions and operations are the
// signatures folder's own.

/** A picture of the backend's signature set as the tab knows it. */
export type SignatureEntry = {
  id: number;
  width: number;
  height: number;
  rgba: Uint8Array;
  inkCoverage: number;
  storeKey?: string;
  /** Typed text and watermark pictures: never listed in the signature panel. */
  hidden: boolean;
};

export type SignatureSlice = {
  signatures: readonly SignatureEntry[];
  pendingSignature: number | null;
};

export const initialSignatureSlice = (): SignatureSlice => ({ signatures: [], pendingSignature: null });
