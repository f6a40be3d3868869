// A stand-in for the window shell's invoke. Every call is recorded with its
// arguments and answered by a deferred promise that the test settles; a
// command given a standing answer with `answer` is settled at once instead.
import type { CommandAnswer, CommandArgs, CommandName, Invoke } from "../engine/commands";
import { deferred, type Deferred } from "./deferred";

export type RecordedCall<N extends CommandName = CommandName> = {
  command: N;
  args: CommandArgs<N>;
  /** Answers the call. */
  resolve(answer: CommandAnswer<N>): void;
  /** Fails the call with what the backend or the shell would send (see `wireError`). */
  reject(reason: unknown): void;
  readonly settled: boolean;
};

type Responder<N extends CommandName> =
  { value: CommandAnswer<N> } | { run: (args: CommandArgs<N>) => CommandAnswer<N> | Promise<CommandAnswer<N>> };

/** The error object the backend answers for a failed command. */
export function wireError(code: string, message: string): { code: string; message: string } {
  return { code, message };
}

export class FakeInvoke {
  readonly calls: RecordedCall[] = [];
  readonly #responders = new Map<string, Responder<CommandName>>();

  /** The function to hand to the adapter in place of the shell's invoke. */
  readonly invoke: Invoke = (command, args = {}) => {
    const answer: Deferred<unknown> = deferred();
    const call = {
      command,
      args,
      resolve: (value: unknown) => answer.resolve(value),
      reject: (reason: unknown) => answer.reject(reason),
      get settled() {
        return answer.settled;
      },
    } as unknown as RecordedCall;
    this.calls.push(call);
    const responder = this.#responders.get(command);
    if (responder) {
      try {
        answer.resolve("value" in responder ? responder.value : responder.run(args as never));
      } catch (error) {
        answer.reject(error);
      }
    }
    return answer.promise;
  };

  /** Answers every later call of `command` at once: with a value, or with what `run` gives (or throws). */
  answer<N extends CommandName>(
    command: N,
    answer: CommandAnswer<N> | ((args: CommandArgs<N>) => CommandAnswer<N> | Promise<CommandAnswer<N>>),
  ): this {
    const responder = typeof answer === "function" ? { run: answer } : { value: answer };
    this.#responders.set(command, responder as Responder<CommandName>);
    return this;
  }

  /** The calls of one command, oldest first. */
  callsOf<N extends CommandName>(command: N): RecordedCall<N>[] {
    return this.calls.filter((call) => call.command === command) as RecordedCall<N>[];
  }

  /** The latest call (of `command`, when given); fails the test when there is none. */
  last<N extends CommandName>(command?: N): RecordedCall<N> {
    const calls = command ? this.callsOf(command) : (this.calls as RecordedCall<N>[]);
    const call = calls[calls.length - 1];
    if (!call) throw new Error(command ? `no call of ${command}` : "no call at all");
    return call;
  }

  /** Calls not answered yet (of `command`, when given). */
  pending<N extends CommandName>(command?: N): RecordedCall<N>[] {
    const calls = command ? this.callsOf(command) : (this.calls as RecordedCall<N>[]);
    return calls.filter((call) => !call.settled);
  }

  /** The names of all calls in the order they were made. */
  commands(): CommandName[] {
    return this.calls.map((call) => call.command);
  }

  /** Forgets the recorded calls; standing answers stay. */
  clear(): void {
    this.calls.length = 0;
  }
}

export function createFakeInvoke(): FakeInvoke {
  return new FakeInvoke();
}
