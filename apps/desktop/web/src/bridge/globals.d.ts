// What the shell and the page put on the page's global object.
export {};

declare global {
  interface Window {
    __errors: string[];
    __TAVORIN__: { invoke: <T = unknown>(command: string, args?: Record<string, unknown>) => Promise<T> };
    __TAVORIN_BRIDGE__: {
      dispatch(event: string, payloadJson: string): void;
      requestClose(): Promise<boolean>;
      deliverRaw(id: number, buffer: ArrayBuffer): void;
      /** A kept buffer of exactly `size` bytes for the next delivery, or null. */
      answerBuffer(size: number): ArrayBuffer | null;
      bytesTaken(id: number, failure: string): void;
    };
    /** Set by the shell's helper in the web process when raw answers can travel beside the request. */
    __TAVORIN_HANDOFF__?: boolean;
    /** Set by the shell's helper: hands request bytes to the shell, answering their number. */
    __TAVORIN_SEND_BYTES__?: (bytes: Uint8Array) => number;
  }
}
